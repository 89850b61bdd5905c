import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.MapState;
import com.pelistrom.duvaruveriduzivava.Point;
import hostkit.OffscreenSurface;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The coordinate conversions of Point and the map state: degrees to metres truncates to
 * whole metres, the way back returns the degrees within that truncation, and the screen
 * centre is the look-at point the map state reports.
 */
public class CameraCoordinateTest {
    private static final double R = 6378137.0;
    private static Karvon karvon;

    @BeforeClass
    public static void start() throws Exception {
        karvon = CameraTestKit.startWithGl();
    }

    @AfterClass
    public static void release() {
        OffscreenSurface.release();
    }

    /** {lon, lat}: the sample area, other continents, the date line and the Mercator edge. */
    private static final float[][] DEGREES = {
        {0f, 0f}, {32.7753f, 39.9272f}, {28.9784f, 41.0082f}, {-74.006f, 40.7128f}, {139.6917f, 35.6895f},
        {-58.3816f, -34.6037f}, {151.2093f, -33.8688f}, {179.99f, 84.9f}, {-179.99f, -84.9f}, {0.00001f, -0.00001f},
    };

    private static double metresPerDegreeLon() { return R * Math.PI / 180.0; }

    @Test
    public void degreesRoundTripThroughWholeMetres() {
        Point api = new Point();
        for (float[] d : DEGREES) {
            String at = "(" + d[0] + ", " + d[1] + ")";
            Point m = api.WgsToGoogle(d[0], d[1]);
            assertNotNull(at, m);
            // Spherical Mercator, truncated toward zero, then carried in a float.
            double x = R * Math.toRadians(d[0]);
            double y = R * Math.log(Math.tan(Math.PI / 4 + Math.toRadians(d[1]) / 2));
            assertEquals(at + " x", (float) (long) x, m.x, 0.0f);
            assertEquals(at + " y", (float) (long) y, m.y, 0.0f);

            Point back = api.GoogleToWgs(m.x, m.y);
            assertNotNull(at, back);
            // One metre of truncation plus the float step of the metres, in degrees.
            double lonTol = (1.0 + Math.ulp(m.x)) / metresPerDegreeLon() + Math.ulp(d[0]);
            double latTol = (1.0 + Math.ulp(m.y)) * Math.cos(Math.toRadians(d[1])) / metresPerDegreeLon()
                    + Math.ulp(d[1]);
            assertEquals(at + " lon back", d[0], back.x, lonTol);
            assertEquals(at + " lat back", d[1], back.y, latTol);
            // Degrees to metres never rounds up: the truncated metres lie toward zero.
            assertEquals(at + " truncation toward zero", true, Math.abs(m.x) <= Math.abs(x) + Math.ulp(m.x));
        }
    }

    @Test
    public void wholeMetresRoundTripThroughDegrees() {
        Point api = new Point();
        float[][] metres = {{3648504f, 4851371f}, {0f, 0f}, {-8238000f, 4970000f}, {20000000f, -15000000f}};
        for (float[] m : metres) {
            Point d = api.GoogleToWgs(m[0], m[1]);
            assertNotNull(d);
            Point back = api.WgsToGoogle(d.x, d.y);
            assertNotNull(back);
            // The float degrees lose a little; truncation loses up to one metre more.
            assertEquals("x of " + m[0], m[0], back.x, 1.0 + Math.ulp(m[0]) + Math.ulp(d.x) * metresPerDegreeLon());
            assertEquals("y of " + m[1], m[1], back.y, 1.0 + Math.ulp(m[1]) + 2 * Math.ulp(d.y) * metresPerDegreeLon());
        }
    }

    @Test
    public void screenCentreIsTheLookAtOfTheMapState() {
        Point api = new Point();
        // The start view, then a moved, zoomed, turned and tilted one.
        for (int step = 0; step < 2; step++) {
            if (step == 1) {
                karvon.MapMove(32.85f, 39.93f);
                karvon.MapZoom(200f);
                karvon.MapRotate(30f);
                karvon.Tilt(-CameraTestKit.H * 0.25f);
            }
            MapState s = karvon.GetMapState();
            assertNotNull(s);
            Point centre = CameraTestKit.ground(CameraTestKit.W * 0.5f, CameraTestKit.H * 0.5f);
            Point centreDeg = api.GoogleToWgs(centre.x, centre.y);
            assertEquals("step " + step + " lon", s.lookAtLon, centreDeg.x, 2e-6);
            assertEquals("step " + step + " lat", s.lookAtLat, centreDeg.y, 2e-6);
        }
    }

    @Test
    public void mapStateAtTheStartView() {
        // GL set-up leaves the look-at point at (3648504, 4851371), 750 m up, tilt 2, no turn.
        karvon.MapRotate(0f);  // a new GL set-up keeps the rotation
        karvon.OpenGLInitialize(CameraTestKit.W, CameraTestKit.H);
        MapState s = karvon.GetMapState();
        CameraTestKit.assertStartView(s);
        Point api = new Point();

        // The bottom corners are the ground under (0, H) and (W, H); the top ones lie on
        // the row sin(tilt) * H / 2 below the top edge.
        float yt = (float) Math.sin(Math.toRadians(s.tilt)) * CameraTestKit.H * 0.5f;
        float[][] screen = {{0, CameraTestKit.H}, {CameraTestKit.W, CameraTestKit.H}, {0, yt}, {CameraTestKit.W, yt}};
        float[] f = CameraTestKit.fields(s);
        for (int k = 0; k < 4; k++) {
            Point g = CameraTestKit.ground(screen[k][0], screen[k][1]);
            Point d = api.GoogleToWgs(g.x, g.y);
            assertEquals("corner " + k + " lon", d.x, f[2 * k], 1e-6);
            assertEquals("corner " + k + " lat", d.y, f[2 * k + 1], 1e-6);
        }
        assertEquals("top row about 1.7 per cent down", 0.0175, yt / CameraTestKit.H, 0.0005);
    }
}
