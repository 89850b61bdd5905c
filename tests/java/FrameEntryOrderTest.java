import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import hostkit.OffscreenSurface;
import java.util.List;
import org.junit.Test;

/**
 * GL entry points called out of order do nothing: GL set-up before start-up or with an
 * empty surface, frames and view refreshes before GL set-up (each reported once).
 */
public class FrameEntryOrderTest {
    @Test
    public void entriesOutOfOrderDoNothing() throws Exception {
        KarvonTestKit.resetLog();
        Karvon karvon = new Karvon();

        karvon.OpenGLInitialize(1080, 1920);
        karvon.OpenGLUpdate();
        karvon.ForceOpenGLToDraw();
        karvon.InitializeApi(KarvonTestKit.freshDir("empty-data-folder").toString());
        karvon.OpenGLUpdate();
        karvon.ForceOpenGLToDraw();
        karvon.OpenGLInitialize(0, 1920);
        karvon.OpenGLInitialize(1080, -1);

        List<String> lines = KarvonTestKit.logLines();
        assertEquals(0, KarvonTestKit.count(lines, "Open GL init started "));
        assertEquals(1, KarvonTestKit.count(lines, "OpenGLInitialize before InitializeApi; GL set-up skipped"));
        assertEquals(1, KarvonTestKit.count(lines, "OpenGLUpdate before OpenGLInitialize; no frame drawn"));
        assertEquals(1, KarvonTestKit.count(lines, "ForceOpenGLToDraw before OpenGLInitialize; nothing refreshed"));
        assertEquals(1, KarvonTestKit.count(lines, "OpenGLInitialize with a surface of 0 x 1920 pixels; GL set-up skipped"));
        assertEquals(1, KarvonTestKit.count(lines, "OpenGLInitialize with a surface of 1080 x -1 pixels; GL set-up skipped"));

        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(1080, 1920));
        karvon.OpenGLInitialize(1080, 1920);
        karvon.OpenGLUpdate();
        karvon.ForceOpenGLToDraw();
        lines = KarvonTestKit.logLines();
        KarvonTestKit.assertInOrder(lines, "Data cached in \\d+ ms ", "Open GL init started ",
                "SQLite version: 3\\.[0-9.]+", "SpatiaLite version: [0-9][0-9a-z.\\-]*");
        assertEquals("no refusal once GL is set up", 1,
                KarvonTestKit.count(lines, "OpenGLUpdate before OpenGLInitialize.*"));
        assertEquals(1, KarvonTestKit.count(lines, "ForceOpenGLToDraw before OpenGLInitialize.*"));
        OffscreenSurface.release();
    }
}
