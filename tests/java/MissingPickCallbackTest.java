import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import hostkit.OffscreenSurface;
import java.util.List;
import org.junit.AfterClass;
import org.junit.Test;

/**
 * Runs with a Karvon class that lacks both feature callbacks and CallbackLongPress first
 * on the class path: each missing method is logged and its exception cleared, the
 * position callback that exists still comes, and later taps work.
 */
public class MissingPickCallbackTest {
    private static final int W = 1080, H = 1920;

    /** The variant's count of CallbackTap calls (the class compiled against has no such field). */
    private static int taps() throws ReflectiveOperationException {
        return Karvon.class.getField("taps").getInt(null);
    }

    @AfterClass
    public static void stop() {
        OffscreenSurface.release();
    }

    @Test
    public void missingCallbacksAreLoggedAndSkipped() throws Exception {
        Karvon karvon = new Karvon();
        KarvonTestKit.startOnSample(karvon);
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(W, H));
        karvon.OpenGLInitialize(W, H);
        karvon.SetEventToLayer(0, 4);  // roads at the junction under the starting view
        karvon.SetEventToLayer(1, 4);
        karvon.SetPickThresholdMultiplier(1f);
        KarvonTestKit.resetLog();

        karvon.Tap(W / 2f, H / 2f);
        assertEquals("the position callback follows the missing feature callback", 1, taps());
        karvon.LongPress(W / 2f, H / 2f);
        karvon.Tap(W / 2f, H / 2f);
        assertEquals(2, taps());

        List<String> lines = KarvonTestKit.logLines();
        KarvonTestKit.assertInOrder(lines,
                "Java exception at CallbackFeaturePickByTap; cleared",
                "Tap: static method CallbackFeaturePickByTap \\(\\[I\\[F\\[IFFFF\\)V not found; hits not reported",
                "Java exception at CallbackFeaturePickByLongPress; cleared",
                "LongPress: static method CallbackFeaturePickByLongPress \\(\\[I\\[F\\[IFFFF\\)V not found; hits not reported",
                "Java exception at CallbackLongPress; cleared",
                "LongPress: static method CallbackLongPress \\(FFFF\\)V not found");
        assertEquals(2, KarvonTestKit.count(lines, "Tap: static method CallbackFeaturePickByTap .*"));
    }
}
