package com.pelistrom.duvaruveriduzivava;

/** One point of interest: position in degrees, name and record position. */
public class Poi {
    public float lon;
    public float lat;
    public String name;
    public int position;

    public Poi(float lon, float lat, String name, int position) {
        this.lon = lon;
        this.lat = lat;
        this.name = name;
        this.position = position;
    }
}
