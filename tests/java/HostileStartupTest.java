import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import hostkit.OffscreenSurface;
import java.util.List;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Start-up with a data folder no file system holds: 100k characters of unpaired
 * surrogates, NULs and slashes. Every map file is missing then; the engine starts
 * without map data and every entry answers with an empty result.
 */
public class HostileStartupTest {
    private static final Karvon karvon = new Karvon();

    @BeforeClass
    public static void start() throws Exception {
        KarvonTestKit.resetLog();
        karvon.InitializeApi(HostileInputTest.repeat("\uD800\u0000/\uDFFF..", 100_000 / 6));
    }

    @Test
    public void theEngineStartsWithoutMapData() throws Exception {
        List<String> lines = HostileInputTest.log();
        assertEquals(1, KarvonTestKit.count(lines, ".*Karvon has started.*"));
        KarvonTestKit.assertInOrder(lines, "Layers are loaded in \\d+ ms ", "Data cached in \\d+ ms ");
        assertTrue("the missing files are logged", KarvonTestKit.count(lines, "Map file .*") > 0);
    }

    @Test
    public void everyEntryAnswersEmpty() throws Exception {
        HostileInputTest.assertEmptyEngineAnswers();
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(16, 16));
        karvon.OpenGLInitialize(16, 16);
        karvon.OpenGLUpdate();
        karvon.ForceOpenGLToDraw();
        OffscreenSurface.release();
        HostileInputTest.assertEmptyEngineAnswers();
    }
}
