/** Native helpers of the user-layer tests (libkarvontestprobe). */
final class CustomLayerProbe {
    static {
        System.loadLibrary("karvonjni");
        System.loadLibrary("karvontestprobe");
    }

    private CustomLayerProbe() {}

    /**
     * Writes a SpatiaLite database with table "t": five points inside the pass's box and
     * two outside. Needs GL set-up (it loads SpatiaLite). "" on success, else the error.
     */
    static native String createDatabase(String path);

    /** Runs one user-layer query pass at the camera height; the rows the callbacks saw. */
    static native long runPass(float cameraHeight);
}
