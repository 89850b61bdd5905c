package com.pelistrom.duvaruveriduzivava;

/**
 * The engine's entry class: start-up, frames, settings, camera and gestures, overlay
 * items, navigation markers and feature details. The engine calls back the static
 * methods below; a host (or a test) observes them through {@link #setListener}.
 */
public class Karvon {
    static {
        System.loadLibrary("karvonjni");
    }

    /** What the host hears from the engine. Every method has an empty default. */
    public interface Listener {
        default void forceToDraw() {}

        default void featurePickByTap(int[] ids, float[] distances, int[] layerTypes,
                                      float lon, float lat, float screenX, float screenY) {}

        default void featurePickByLongPress(int[] ids, float[] distances, int[] layerTypes,
                                            float lon, float lat, float screenX, float screenY) {}

        default void tap(float lon, float lat, float screenX, float screenY) {}

        default void longPress(float lon, float lat, float screenX, float screenY) {}

        default void orderItem(int id, String name, int level, int parentId) {}
    }

    private static volatile Listener listener;
    private static final java.util.concurrent.atomic.AtomicInteger redrawRequests =
            new java.util.concurrent.atomic.AtomicInteger();

    public static void setListener(Listener l) {
        listener = l;
    }

    /** How many times the engine asked for a frame since the process started. */
    public static int redrawRequests() {
        return redrawRequests.get();
    }

    // ---- start-up and frames ----
    public native void InitializeApi(String dataFolder);

    public native void OpenGLInitialize(int width, int height);

    public native void OpenGLUpdate();

    public native void ForceOpenGLToDraw();

    public native void SetBackgroundMode();

    // ---- settings and layer toggles ----
    public native void SetTilePath(String folderName);

    public native void RotationEnabled(boolean enabled);

    public native void SetPickThresholdMultiplier(float multiplier);

    public native void EnablePoi();

    public native void DisablePoi();

    public native void EnableLandUse();

    public native void DisableLandUse();

    public native void EnableBuilding();

    public native void DisableBuilding();

    public native void EnableTile();

    public native void DisableTile();

    public native void DrawBuilding2D(boolean flat);

    public native void SetEventToLayer(int gesture, int layerType);

    public native void RemoveEventFromLayer(int gesture, int layerType);

    // ---- camera and gestures (screen positions in pixels, heights in metres) ----
    public native void MapMove(float lon, float lat);

    public native void MapZoom(float height);

    public native void MapRotate(float degrees);

    public native void Tilt(float dy);

    public native void Drag(float x0, float y0, float x1, float y1);

    public native void MultiTouch(float a1x, float a1y, float a2x, float a2y,
                                  float b1x, float b1y, float b2x, float b2y);

    public native void Tap(float screenX, float screenY);

    public native void LongPress(float screenX, float screenY);

    public native MapState GetMapState();

    // ---- overlay items (degrees; colour components 0..255) ----
    public native int AddMarker(float lon, float lat, int sprite);

    public native Marker GetMarker(int slot);

    public native int RemoveMarker(int slot);

    public native Marker GetNavigationMarker(int slot);

    public native int AddPolygon(float[] lons, float[] lats,
                                 float fillR, float fillG, float fillB, float fillA,
                                 float outlineR, float outlineG, float outlineB, float outlineA);

    public native Polygon GetPolygon(int slot);

    public native int RemovePolygon(int slot);

    public native int AddPolyline(float[] lons, float[] lats, float r, float g, float b, float a);

    public native Polyline GetPolyline(int slot);

    public native int RemovePolyline(int slot);

    // ---- navigation markers ----
    public native void AddNavigationFromMarker(float lon, float lat);

    public native Point GetNavigationFromMarker();

    public native void RemoveNavigationFromMarker();

    public native void AddNavigationToMarker(float lon, float lat);

    public native Point GetNavigationToMarker();

    public native void RemoveNavigationToMarker();

    public native void AddNavigationGpsMarker(float lon, float lat);

    public native Point GetNavigationGpsMarker();

    public native void RemoveNavigationGpsMarker();

    // ---- map features and guidance ----
    public native Network GetNetwork(int roadPosition);

    public native Poi GetPoi(int poiPosition);

    public static native int LoadOrderItem(int unitId);

    public native NavigationCommandV2 QueryManifestDataNEW(float lon, float lat, float speed);

    public native Point GetTestObject();

    // ---- callbacks from the engine ----
    public static void ForceToDraw() {
        redrawRequests.incrementAndGet();
        Listener l = listener;
        if (l != null) l.forceToDraw();
    }

    public static void CallbackFeaturePickByTap(int[] ids, float[] distances, int[] layerTypes,
                                                float lon, float lat, float screenX, float screenY) {
        Listener l = listener;
        if (l != null) l.featurePickByTap(ids, distances, layerTypes, lon, lat, screenX, screenY);
    }

    public static void CallbackFeaturePickByLongPress(int[] ids, float[] distances, int[] layerTypes,
                                                      float lon, float lat, float screenX, float screenY) {
        Listener l = listener;
        if (l != null) l.featurePickByLongPress(ids, distances, layerTypes, lon, lat, screenX, screenY);
    }

    public static void CallbackTap(float lon, float lat, float screenX, float screenY) {
        Listener l = listener;
        if (l != null) l.tap(lon, lat, screenX, screenY);
    }

    public static void CallbackLongPress(float lon, float lat, float screenX, float screenY) {
        Listener l = listener;
        if (l != null) l.longPress(lon, lat, screenX, screenY);
    }

    public static void addToOrder(int id, String name, int level, int parentId) {
        Listener l = listener;
        if (l != null) l.orderItem(id, name, level, parentId);
    }
}
