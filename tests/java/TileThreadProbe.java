/** Native stand-in for the tile reader thread (libkarvontestprobe). */
final class TileThreadProbe {
    static {
        System.loadLibrary("karvonjni");
        System.loadLibrary("karvontestprobe");
    }

    /** Attaches, publishes its own environment, asks for a redraw, detaches. */
    static final int ATTACH_AND_PUBLISH = 0;
    /** Attaches but publishes no environment. */
    static final int ATTACH_ONLY = 1;
    /** Stays detached and publishes the calling Java thread's environment. */
    static final int PUBLISH_CALLER_ENV = 2;

    private TileThreadProbe() {}

    /** Runs one job on a new native thread and waits for it. */
    static native void runJob(int mode);

    static native void startJob(int mode);

    static native void joinJob();

    /** Takes the render lock (true) or the reader lock (false) on the calling thread. */
    static native void lock(boolean renderLock);

    static native void unlock(boolean renderLock);

    /** Hands a block request to the engine's tile reader thread. */
    static native void requestTiles(int x0, int y0, int zoom, int cols, int rows);

    static native boolean tileReaderIdle();
}
