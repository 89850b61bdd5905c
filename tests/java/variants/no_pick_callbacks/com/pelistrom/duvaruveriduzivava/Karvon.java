package com.pelistrom.duvaruveriduzivava;

/**
 * A host class, put first on the class path, that has CallbackTap but neither feature
 * callback nor CallbackLongPress.
 */
public class Karvon {
    static {
        System.loadLibrary("karvonjni");
    }

    /** The CallbackTap calls so far. */
    public static int taps;

    public native void InitializeApi(String dataFolder);

    public native void OpenGLInitialize(int width, int height);

    public native void SetEventToLayer(int gesture, int layerType);

    public native void SetPickThresholdMultiplier(float multiplier);

    public native void Tap(float screenX, float screenY);

    public native void LongPress(float screenX, float screenY);

    public static void ForceToDraw() {}

    public static void CallbackTap(float lon, float lat, float screenX, float screenY) {
        taps++;
    }
}
