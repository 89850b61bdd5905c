package com.pelistrom.duvaruveriduzivava;

/** An overlay marker as the engine reports it: position in degrees, sprite, slot. */
public class Marker {
    public float lon;
    public float lat;
    public int sprite;
    public int slot;

    public Marker(float lon, float lat, int sprite, int slot) {
        this.lon = lon;
        this.lat = lat;
        this.sprite = sprite;
        this.slot = slot;
    }
}
