package com.pelistrom.duvaruveriduzivava;

/** User layers kept in SQLite/SpatiaLite databases. Layer types: 1 marker, 3 polyline, 0 polygon. */
public class CustomLayerList {
    static {
        System.loadLibrary("karvonjni");
    }

    public native int AddCustomMarkerLayer(String name, String table, String databasePath, String filter,
                                           int minZoom, int maxZoom, int unused, boolean flag, String text);

    public native int AddCustomPolylineLayer(String name, String table, String databasePath, String filter,
                                             int minZoom, int maxZoom, boolean flag1, boolean flag2,
                                             int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8,
                                             int value1, int value2);

    public native int AddCustomPolygonLayer(String name, String table, String databasePath, String filter,
                                            int minZoom, int maxZoom,
                                            int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8,
                                            boolean flag, int value);

    public native void RemoveCustomLayer(String name, int layerType);

    public native void SetEnabledCustomLayer(String name, int layerType, boolean enabled);
}
