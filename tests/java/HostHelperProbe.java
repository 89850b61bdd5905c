/** Native probe of the host's string helper (libkarvontestprobe). */
final class HostHelperProbe {
    static {
        System.loadLibrary("karvonjni");
        System.loadLibrary("karvontestprobe");
    }

    private HostHelperProbe() {}

    /** The text bytes of javaToCString's result followed by one byte holding its len field. */
    static native byte[] javaToCString(String text);
}
