package com.pelistrom.duvaruveriduzivava;

/** A host class without the static ForceToDraw method, put first on the class path. */
public class Karvon {
    static {
        System.loadLibrary("karvonjni");
    }

    public native void InitializeApi(String dataFolder);
}
