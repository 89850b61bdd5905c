import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.MapState;
import com.pelistrom.duvaruveriduzivava.Point;
import hostkit.OffscreenSurface;
import java.util.ArrayList;
import java.util.List;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Arguments that are not finite numbers, and two fingers on one point, leave the camera
 * exactly as it was; the conversions give null for them.
 */
public class CameraBadInputTest {
    private static final float CX = CameraTestKit.W * 0.5f;
    private static final float CY = CameraTestKit.H * 0.5f;
    private static Karvon karvon;

    @BeforeClass
    public static void start() throws Exception {
        karvon = CameraTestKit.startWithGl();
        // A view away from the start, so that a reset would show too.
        karvon.MapZoom(200f);
        karvon.MapRotate(20f);
        karvon.Tilt(-300f);
    }

    @AfterClass
    public static void release() {
        OffscreenSurface.release();
    }

    private interface Call {
        void run(float v);
    }

    private static final class Case {
        final String name;
        final Call call;

        Case(String name, Call call) {
            this.name = name;
            this.call = call;
        }
    }

    /** Every camera call with the bad value in each of its argument places. */
    private static List<Case> cases() {
        List<Case> c = new ArrayList<>();
        c.add(new Case("MapMove lon", v -> karvon.MapMove(v, 40f)));
        c.add(new Case("MapMove lat", v -> karvon.MapMove(33f, v)));
        c.add(new Case("MapZoom", v -> karvon.MapZoom(v)));
        c.add(new Case("MapRotate", v -> karvon.MapRotate(v)));
        c.add(new Case("Tilt", v -> karvon.Tilt(v)));
        for (int k = 0; k < 4; k++) {
            final int at = k;
            c.add(new Case("Drag arg " + k, v -> {
                float[] a = {CX, CY, CX + 100, CY + 100};
                a[at] = v;
                karvon.Drag(a[0], a[1], a[2], a[3]);
            }));
        }
        for (int k = 0; k < 8; k++) {
            final int at = k;
            c.add(new Case("MultiTouch arg " + k, v -> {
                float[] a = {CX - 100, CY, CX - 200, CY, CX + 100, CY, CX + 200, CY};
                a[at] = v;
                karvon.MultiTouch(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
            }));
        }
        return c;
    }

    @Test
    public void nonFiniteArgumentsLeaveTheCamera() {
        float[] bad = {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY};
        for (Case c : cases()) {
            for (float v : bad) {
                MapState before = karvon.GetMapState();
                c.call.run(v);
                CameraTestKit.assertSameState(c.name + " with " + v, before, karvon.GetMapState());
            }
        }
    }

    @Test
    public void conversionsRefuseNonFiniteArguments() {
        Point api = new Point();
        float[] bad = {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY};
        for (float v : bad) {
            assertNull(api.WgsToGoogle(v, 40f));
            assertNull(api.WgsToGoogle(33f, v));
            assertNull(api.GoogleToWgs(v, 4851371f));
            assertNull(api.GoogleToWgs(3648504f, v));
            assertNull(api.ScreenToWorld(v, CY));
            assertNull(api.ScreenToWorld(CX, v));
        }
    }

    @Test
    public void fingersOnOnePointLeaveTheCamera() throws Exception {
        float[][] touches = {
            {CX, CY, CX - 100, CY, CX, CY, CX + 100, CY},        // start on one point
            {CX - 100, CY, CX, CY, CX + 100, CY, CX, CY},        // end on one point
            {CX, CY, CX, CY, CX, CY, CX, CY},                    // never apart
        };
        KarvonTestKit.resetLog();
        for (float[] t : touches) {
            MapState before = karvon.GetMapState();
            karvon.MultiTouch(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
            CameraTestKit.assertSameState("fingers " + java.util.Arrays.toString(t), before, karvon.GetMapState());
        }
        assertEquals(3, KarvonTestKit.count(KarvonTestKit.logLines(),
                "MultiTouch: the two fingers are on one ground point; the camera stays"));
    }
}
