package com.pelistrom.duvaruveriduzivava;

/** A Point class without the (FF)V constructor, put first on the class path. */
public class Point {
    public float x;
    public float y;

    public Point() {}
}
