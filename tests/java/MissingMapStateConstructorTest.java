import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Point;
import hostkit.OffscreenSurface;
import org.junit.Test;

/**
 * Runs with a MapState class that has no (FFFFFFFFFFFFF)V constructor first on the class
 * path: GetMapState gives null with a log line, and the failed lookup leaves no
 * exception behind for the calls after it.
 */
public class MissingMapStateConstructorTest {
    @Test
    public void getMapStateReturnsNullAndLogs() throws Exception {
        Karvon karvon = CameraTestKit.startWithGl();
        assertNull(karvon.GetMapState());
        assertNull(karvon.GetMapState());
        karvon.MapZoom(300f);
        Point p = new Point().ScreenToWorld(CameraTestKit.W * 0.5f, CameraTestKit.H * 0.5f);
        assertNotNull(p);
        assertEquals(2, KarvonTestKit.count(KarvonTestKit.logLines(),
                "GetMapState: constructor MapState\\(FFFFFFFFFFFFF\\)V not found"));
        OffscreenSurface.release();
    }
}
