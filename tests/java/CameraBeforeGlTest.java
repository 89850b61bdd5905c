import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Point;
import hostkit.OffscreenSurface;
import java.util.List;
import org.junit.Test;

/**
 * Before GL set-up the camera has no screen: camera and gesture calls do nothing (null
 * where they return an object), the layer toggles keep their setting without a
 * rebuild, and the degree conversions, which need no camera, work.
 */
public class CameraBeforeGlTest {
    @Test
    public void callsBeforeGlSetUpDoNothing() throws Exception {
        Karvon karvon = new Karvon();
        KarvonTestKit.startOnSample(karvon);
        Point api = new Point();

        String[][] refused = {
            {"MapMove"}, {"MapZoom"}, {"MapRotate"}, {"Tilt"}, {"Drag"}, {"MultiTouch"}, {"GetMapState"},
            {"ScreenToWorld"},
        };
        karvon.MapMove(33f, 40f);
        karvon.MapZoom(300f);
        karvon.MapRotate(45f);
        karvon.Tilt(-500f);
        karvon.Drag(10, 10, 500, 900);
        karvon.MultiTouch(100, 100, 50, 50, 200, 200, 250, 250);
        assertNull(karvon.GetMapState());
        assertNull(api.ScreenToWorld(540, 960));
        assertNotNull("no camera needed", api.WgsToGoogle(33f, 40f));
        assertNotNull("no camera needed", api.GoogleToWgs(3648504f, 4851371f));

        karvon.DisablePoi();
        karvon.DrawBuilding2D(true);
        int[] settings = SettingsProbe.settings();
        assertEquals("the setting is kept", 0, settings[SettingsProbe.POI]);
        assertEquals("the setting is kept", 1, settings[SettingsProbe.BUILDING_2D]);

        List<String> lines = KarvonTestKit.logLines();
        for (String[] r : refused)
            assertEquals(r[0], 1, KarvonTestKit.count(lines, r[0] + " before OpenGLInitialize; ignored"));
        assertEquals(1, KarvonTestKit.count(lines, "DisablePoi before OpenGLInitialize: setting kept, no rebuild"));
        assertEquals(1, KarvonTestKit.count(lines, "DrawBuilding2D before OpenGLInitialize: setting kept, no rebuild"));

        // GL set-up finds the camera at its start: nothing above reached it, not even
        // the rotation, which a set-up keeps.
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(CameraTestKit.W, CameraTestKit.H));
        karvon.OpenGLInitialize(CameraTestKit.W, CameraTestKit.H);
        CameraTestKit.assertStartView(karvon.GetMapState());
        OffscreenSurface.release();
    }
}
