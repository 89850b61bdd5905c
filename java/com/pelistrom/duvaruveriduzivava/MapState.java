package com.pelistrom.duvaruveriduzivava;

/** What is on screen: the four map corners and the look-at point in degrees, and the camera. */
public class MapState {
    public float bottomLeftLon, bottomLeftLat;
    public float bottomRightLon, bottomRightLat;
    public float topLeftLon, topLeftLat;
    public float topRightLon, topRightLat;
    public float lookAtLon, lookAtLat;
    /** Camera height in metres. */
    public float height;
    public float rotation;
    public float tilt;

    public MapState(float bottomLeftLon, float bottomLeftLat, float bottomRightLon, float bottomRightLat,
                    float topLeftLon, float topLeftLat, float topRightLon, float topRightLat,
                    float lookAtLon, float lookAtLat, float height, float rotation, float tilt) {
        this.bottomLeftLon = bottomLeftLon;
        this.bottomLeftLat = bottomLeftLat;
        this.bottomRightLon = bottomRightLon;
        this.bottomRightLat = bottomRightLat;
        this.topLeftLon = topLeftLon;
        this.topLeftLat = topLeftLat;
        this.topRightLon = topRightLon;
        this.topRightLat = topRightLat;
        this.lookAtLon = lookAtLon;
        this.lookAtLat = lookAtLat;
        this.height = height;
        this.rotation = rotation;
        this.tilt = tilt;
    }
}
