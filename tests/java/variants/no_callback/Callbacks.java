/** A Callbacks class without the callback method, put first on the class path. */
public class Callbacks {
    static {
        System.loadLibrary("karvonjni");
    }

    public native void nativeMethod(int depth);
}
