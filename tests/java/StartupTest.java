import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.nio.file.Path;
import java.util.List;
import org.junit.BeforeClass;
import org.junit.Test;

/** Start-up on the sample province, passed without a trailing "/". */
public class StartupTest {
    private static final Karvon karvon = new Karvon();
    private static Path sample;

    @BeforeClass
    public static void start() throws Exception {
        sample = KarvonTestKit.startOnSample(karvon);
    }

    @Test
    public void startupLinesComeInTheirOrder() throws Exception {
        List<String> lines = KarvonTestKit.logLines();
        KarvonTestKit.assertInOrder(lines, KarvonTestKit.STARTUP_LINES);
        assertEquals("a complete province loads without a map file error line: " + lines,
                0, KarvonTestKit.count(lines, "Map file .*"));
    }

    @Test
    public void secondInitializeApiIsLoggedAndDoesNothingMore() throws Exception {
        int before = KarvonTestKit.logLines().size();
        karvon.InitializeApi(sample.resolve("no-such-folder").toString());
        karvon.InitializeApi(null);
        List<String> after = KarvonTestKit.logLines().subList(before, KarvonTestKit.logLines().size());
        assertEquals(after.toString(), 2, after.size());
        assertTrue(after.get(0), after.get(0).contains("already started"));
        assertEquals(1, KarvonTestKit.count(KarvonTestKit.logLines(), ".*Karvon has started.*"));
    }

    @Test
    public void backgroundModeIsLogged() throws Exception {
        karvon.SetBackgroundMode();
        KarvonTestKit.assertInOrder(KarvonTestKit.logLines(), "Data cached in \\d+ ms ", "Background mode is set ");
    }
}
