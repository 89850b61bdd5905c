package com.pelistrom.duvaruveriduzivava;

/** Routes and turn-by-turn guidance. Positions returned here are Web Mercator metres. */
public class Navigation {
    static {
        System.loadLibrary("karvonjni");
    }

    public native void Start(float startLon, float startLat, float targetLon, float targetLat,
                             boolean fastest, boolean tollRoadsDisabled, boolean ferriesDisabled);

    /** The route line as x, y pairs in metres; empty when no route was found. */
    public native float[] StartAndGetResult(float startLon, float startLat, float targetLon, float targetLat,
                                            boolean fastest, boolean tollRoadsDisabled, boolean ferriesDisabled);

    public native void Stop();

    public native float[] GetNavStateLineSegment();

    public native float[] GetNavStateLine();

    public native float GetNavStateLineAngle();

    public native float[] GetNavStateProjectedPoint();

    public native NavigationAlert GetNavStateCurrentAlert();

    public native NavigationAlert GetNavStateNextAlert();

    public native float GetNavStateDistanceToTarget();

    public native float GetNavStateTotalLengthOfRoute();

    public native int GetNavStateSpeedLimit();

    public native void StartDebug();

    public native void IterateDebug();
}
