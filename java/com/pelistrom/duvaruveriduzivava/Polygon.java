package com.pelistrom.duvaruveriduzivava;

import java.util.ArrayList;
import java.util.List;

/** An overlay polygon as the engine reports it, and two plane tests on host arrays. */
public class Polygon {
    static {
        System.loadLibrary("karvonjni");
    }

    public int fillR, fillG, fillB, fillA;
    public int outlineR, outlineG, outlineB, outlineA;
    public int slot;
    /** The ring in degrees, lon then lat per point. */
    public final List<float[]> points = new ArrayList<>();

    public Polygon() {}

    public Polygon(int fillR, int fillG, int fillB, int fillA,
                   int outlineR, int outlineG, int outlineB, int outlineA, int slot) {
        this.fillR = fillR;
        this.fillG = fillG;
        this.fillB = fillB;
        this.fillA = fillA;
        this.outlineR = outlineR;
        this.outlineG = outlineG;
        this.outlineB = outlineB;
        this.outlineA = outlineA;
        this.slot = slot;
    }

    public void addPoint(float lon, float lat) {
        points.add(new float[] {lon, lat});
    }

    /** 1 when (x, y) lies inside the ring (xs[i], ys[i]), else 0. */
    public native int PolygonContainsPoint(float[] xs, float[] ys, float x, float y);

    /** Index of the segment of (xs[i], ys[i]) nearest to (x, y). */
    public native int ClosestLineSegmentIndex(float[] xs, float[] ys, float x, float y);
}
