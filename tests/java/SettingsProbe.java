/** Native probe of the host's settings and tile slots (libkarvontestprobe). */
final class SettingsProbe {
    static {
        System.loadLibrary("karvonjni");
        System.loadLibrary("karvontestprobe");
    }

    static final int POI = 0, LANDUSE = 1, BUILDING = 2, BUILDING_2D = 3, TILE = 4, ROTATION = 5,
            PREVIOUS_TILE_ZOOM = 6;

    private SettingsProbe() {}

    /** {poi, land use, building, flat building, tile, rotation, previousTileZoom}. */
    static native int[] settings();

    static native void setPreviousTileZoom(int zoom);

    static native String tileFolderName();

    /** Marks every tile slot as holding a tile. */
    static native void occupyTileSlots();

    static native int occupiedTileSlots();
}
