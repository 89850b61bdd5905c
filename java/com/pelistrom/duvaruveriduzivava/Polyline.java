package com.pelistrom.duvaruveriduzivava;

import java.util.ArrayList;
import java.util.List;

/** An overlay polyline as the engine reports it. */
public class Polyline {
    public int r, g, b, a;
    public int slot;
    /** The points in degrees, lon then lat per point. */
    public final List<float[]> points = new ArrayList<>();

    public Polyline(int r, int g, int b, int a, int slot) {
        this.r = r;
        this.g = g;
        this.b = b;
        this.a = a;
        this.slot = slot;
    }

    public void addPoint(float lon, float lat) {
        points.add(new float[] {lon, lat});
    }
}
