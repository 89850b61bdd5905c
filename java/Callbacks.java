/**
 * Checks the wiring between Java and the engine: {@link #nativeMethod} calls back
 * {@link #callback}, which goes one level deeper until the depth reaches 0.
 */
public class Callbacks {
    static {
        System.loadLibrary("karvonjni");
    }

    /** The depths that reached {@link #callback}, in call order. */
    public final java.util.List<Integer> depths = new java.util.ArrayList<>();

    public native void nativeMethod(int depth);

    public void callback(int depth) {
        depths.add(depth);
        if (depth > 0) nativeMethod(depth - 1);
    }
}
