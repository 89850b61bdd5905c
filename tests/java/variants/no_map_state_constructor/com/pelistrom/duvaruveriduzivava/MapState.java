package com.pelistrom.duvaruveriduzivava;

/** A MapState class without the thirteen-float constructor, put first on the class path. */
public class MapState {
    public MapState() {}
}
