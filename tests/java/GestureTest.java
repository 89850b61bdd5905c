import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.MapState;
import com.pelistrom.duvaruveriduzivava.Point;
import hostkit.OffscreenSurface;
import org.junit.AfterClass;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** Pinch, turn, drag and tilt on a 1080 x 1920 surface, observed through the API. */
public class GestureTest {
    private static final float W = CameraTestKit.W;
    private static final float H = CameraTestKit.H;
    private static final float CX = W * 0.5f;
    private static final float CY = H * 0.5f;
    private static Karvon karvon;

    @BeforeClass
    public static void start() throws Exception {
        karvon = CameraTestKit.startWithGl();
    }

    @AfterClass
    public static void release() {
        OffscreenSurface.release();
    }

    /** Every test starts from the start view with rotation allowed and no turn. */
    @Before
    public void startView() {
        karvon.RotationEnabled(true);
        karvon.MapRotate(0f);
        karvon.OpenGLInitialize(CameraTestKit.W, CameraTestKit.H);
    }

    /** Two fingers on one row about (x, y), `from` pixels apart, spread to `to`. */
    private static void spread(float x, float y, float from, float to) {
        karvon.MultiTouch(x - from / 2, y, x - to / 2, y, x + from / 2, y, x + to / 2, y);
    }

    @Test
    public void spreadDoubledHalvesTheHeightAndStopsAt40() {
        float height = 750f;
        Point look = CameraTestKit.lookAt(karvon);
        for (int k = 0; k < 6; k++) {
            spread(CX, CY, 500f, 1000f);
            float expected = Math.max(40f, height / 2);
            MapState s = karvon.GetMapState();
            // Ground points near 3.6e6 m carry a quarter-metre float step, which limits
            // the spread's ratio at low heights.
            assertEquals("pinch " + k, expected, s.height, expected * 0.03f);
            height = s.height;
            // The fingers are about the screen centre: the look-at point stays.
            Point now = CameraTestKit.lookAt(karvon);
            assertEquals("pinch " + k + " x", look.x, now.x, 1.0);
            assertEquals("pinch " + k + " y", look.y, now.y, 1.0);
        }
        assertEquals(40f, karvon.GetMapState().height, 0.0f);
        // Pinching in again from the floor doubles the height.
        spread(CX, CY, 1000f, 500f);
        assertEquals(80f, karvon.GetMapState().height, 80f * 0.03f);
    }

    @Test
    public void unmovedFingersChangeNothing() {
        MapState before = karvon.GetMapState();
        karvon.MultiTouch(300, 700, 300, 700, 800, 1300, 800, 1300);
        MapState after = karvon.GetMapState();
        assertEquals(before.height, after.height, 0.0f);
        assertEquals(before.rotation, after.rotation, 0.0f);
        assertEquals(before.lookAtLon, after.lookAtLon, 1e-6f);
        assertEquals(before.lookAtLat, after.lookAtLat, 1e-6f);
    }

    @Test
    public void pinchOffCentreKeepsTheGroundBetweenTheFingers() {
        float x = 300f, y = 1400f;
        Point pivot = CameraTestKit.ground(x, y);
        spread(x, y, 200f, 400f);
        assertEquals(375f, karvon.GetMapState().height, 375f * 0.01f);
        Point under = CameraTestKit.ground(x, y);
        // The view is scaled about the pivot; the footprint model is nearly linear at tilt 2.
        assertEquals(pivot.x, under.x, 2.0);
        assertEquals(pivot.y, under.y, 2.0);
    }

    @Test
    public void twistTurnsTheViewOnlyWhileRotationIsOn() {
        // Finger b goes from right of a to below it: the a-to-b line turns by 90 degrees.
        karvon.MultiTouch(CX - 100, CY, CX - 100, CY, CX + 100, CY, CX - 100, CY + 200);
        assertEquals(-90f, karvon.GetMapState().rotation, 1e-3f);

        karvon.RotationEnabled(false);
        float height = karvon.GetMapState().height;
        // A twist by 45 degrees that also spreads the fingers from 200 to about 283 pixels.
        karvon.MultiTouch(CX - 100, CY, CX - 100, CY, CX + 100, CY, CX + 100, CY + 200);
        assertEquals("a twist with rotation off", -90f, karvon.GetMapState().rotation, 0.0f);
        assertTrue("the twist still zooms", karvon.GetMapState().height < height * 0.8f);
        karvon.MapRotate(45f);
        assertEquals("MapRotate with rotation off", -90f, karvon.GetMapState().rotation, 0.0f);

        karvon.RotationEnabled(true);
        karvon.MapRotate(45f);
        assertEquals(45f, karvon.GetMapState().rotation, 0.0f);
    }

    @Test
    public void dragDownTheScreenMovesTheLookAtNorth() {
        Point look = CameraTestKit.lookAt(karvon);
        Point grabbed = CameraTestKit.ground(CX, CY);
        karvon.Drag(CX, CY, CX, CY + 300);
        Point now = CameraTestKit.lookAt(karvon);
        assertTrue("look-at moved north: " + look + " -> " + now, now.y > look.y + 100);
        assertEquals("no east-west movement", look.x, now.x, 1.0);
        // The ground that was under the finger is under it again.
        Point under = CameraTestKit.ground(CX, CY + 300);
        assertEquals(grabbed.x, under.x, 1.0);
        assertEquals(grabbed.y, under.y, 1.0);
        MapState s = karvon.GetMapState();
        assertEquals("height kept", 750f, s.height, 0.0f);
        assertEquals("tilt kept", 2f, s.tilt, 0.0f);
    }

    @Test
    public void dragLeftMovesTheLookAtEastAboutWithTheFinger() {
        Point look = CameraTestKit.lookAt(karvon);
        Point grabbed = CameraTestKit.ground(CX + 200, CY);
        karvon.Drag(CX + 200, CY, CX - 100, CY);
        Point now = CameraTestKit.lookAt(karvon);
        assertEquals("no north-south movement", look.y, now.y, 1.0);
        double moved = now.x - look.x;
        assertTrue("look-at moved east: " + moved, moved > 100);
        // East-west is an estimate corrected once: the ground under the finger is close
        // to the ground it grabbed.
        Point under = CameraTestKit.ground(CX - 100, CY);
        assertEquals("ground under the finger", grabbed.x, under.x, moved * 0.05);
    }

    @Test
    public void dragInPlaceLeavesTheLookAt() {
        Point look = CameraTestKit.lookAt(karvon);
        karvon.Drag(200, 1500, 200, 1500);
        Point now = CameraTestKit.lookAt(karvon);
        assertEquals(look.x, now.x, 1.0);
        assertEquals(look.y, now.y, 1.0);
    }

    @Test
    public void tiltFollowsTheFingerAndClamps() {
        karvon.MapZoom(200f);  // below 250 m the largest tilt is 60
        assertEquals(2f, karvon.GetMapState().tilt, 0.0f);
        karvon.Tilt(-H * 0.25f);  // a quarter screen up: 30 degrees more
        assertEquals(32f, karvon.GetMapState().tilt, 1e-3f);
        karvon.Tilt(-H);
        assertEquals("clamped to the largest tilt", 60f, karvon.GetMapState().tilt, 0.0f);
        karvon.Tilt(H * 0.5f);
        assertEquals("clamped to 2", 2f, karvon.GetMapState().tilt, 0.0f);
        karvon.Tilt(-H);
        karvon.MapZoom(1375f);  // the largest tilt there is 30
        assertEquals(30f, karvon.GetMapState().tilt, 1e-3f);
        karvon.MapZoom(3000f);
        karvon.Tilt(-H);
        assertEquals("above 2500 m the tilt stays 2", 2f, karvon.GetMapState().tilt, 0.0f);
    }

    @Test
    public void mapMoveAndZoomReachTheCamera() {
        karvon.MapMove(32.85f, 39.93f);
        Point target = new Point().WgsToGoogle(32.85f, 39.93f);
        Point now = CameraTestKit.lookAt(karvon);
        assertNotNull(target);
        assertEquals(target.x, now.x, 1.5);
        assertEquals(target.y, now.y, 1.5);
        karvon.MapZoom(5000f);
        assertEquals(5000f, karvon.GetMapState().height, 0.0f);
        karvon.MapZoom(30f);
        assertEquals("below the floor only the eye's height is held", 40f, karvon.GetMapState().height, 0.0f);
    }
}
