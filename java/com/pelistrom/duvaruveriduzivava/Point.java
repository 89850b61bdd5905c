package com.pelistrom.duvaruveriduzivava;

/** A position: degrees (lon, lat) or Web Mercator metres (x, y), as the call says. */
public class Point {
    static {
        System.loadLibrary("karvonjni");
    }

    public float x;
    public float y;

    public Point() {}

    public Point(float x, float y) {
        this.x = x;
        this.y = y;
    }

    public native Point WgsToGoogle(float lon, float lat);

    public native Point GoogleToWgs(float x, float y);

    public native Point ScreenToWorld(float screenX, float screenY);

    @Override
    public String toString() {
        return "(" + x + ", " + y + ")";
    }
}
