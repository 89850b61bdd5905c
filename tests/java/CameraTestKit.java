import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.MapState;
import com.pelistrom.duvaruveriduzivava.Point;
import hostkit.OffscreenSurface;
import java.io.IOException;

/** Start-up with GL for the camera tests: the sample province on a 1080 x 1920 surface. */
final class CameraTestKit {
    private CameraTestKit() {}

    static final int W = 1080;
    static final int H = 1920;

    /** Starts the engine on the sample province and sets GL up on an offscreen surface. */
    static Karvon startWithGl() throws IOException {
        Karvon karvon = new Karvon();
        KarvonTestKit.startOnSample(karvon);
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(W, H));
        karvon.OpenGLInitialize(W, H);
        return karvon;
    }

    /** The ground point (metres) under a screen point. */
    static Point ground(float sx, float sy) {
        Point p = new Point().ScreenToWorld(sx, sy);
        assertNotNull("ScreenToWorld(" + sx + ", " + sy + ")", p);
        return p;
    }

    /** The map state's look-at point converted to metres. */
    static Point lookAt(Karvon karvon) {
        MapState s = karvon.GetMapState();
        assertNotNull(s);
        Point p = new Point().WgsToGoogle(s.lookAtLon, s.lookAtLat);
        assertNotNull(p);
        return p;
    }

    /** The start view: look-at (3648504, 4851371) m, 750 m up, no turn, tilt 2. */
    static void assertStartView(MapState s) {
        assertNotNull(s);
        Point look = new Point().GoogleToWgs(3648504f, 4851371f);
        assertEquals(look.x, s.lookAtLon, 0.0f);
        assertEquals(look.y, s.lookAtLat, 0.0f);
        assertEquals(750f, s.height, 0.0f);
        assertEquals(0f, s.rotation, 0.0f);
        assertEquals(2f, s.tilt, 0.0f);
    }

    static float[] fields(MapState s) {
        return new float[] {s.bottomLeftLon, s.bottomLeftLat, s.bottomRightLon, s.bottomRightLat, s.topLeftLon,
                            s.topLeftLat, s.topRightLon, s.topRightLat, s.lookAtLon, s.lookAtLat, s.height,
                            s.rotation, s.tilt};
    }

    static void assertSameState(String what, MapState before, MapState after) {
        assertNotNull(what, after);
        float[] b = fields(before);
        float[] a = fields(after);
        for (int k = 0; k < b.length; k++) assertEquals(what + ": field " + k, b[k], a[k], 0.0f);
    }
}
