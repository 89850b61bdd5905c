import static org.junit.Assert.assertEquals;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.util.List;
import org.junit.Test;

/**
 * Runs with a Karvon class that has no static ForceToDraw first on the class path: the
 * missing method is logged, its exception cleared, and start-up still completes.
 */
public class MissingRedrawMethodTest {
    @Test
    public void startupCompletesWithoutTheRedrawMethod() throws Exception {
        KarvonTestKit.resetLog();
        new Karvon().InitializeApi(KarvonTestKit.freshDir("empty-data-folder").toString());

        List<String> lines = KarvonTestKit.logLines();
        KarvonTestKit.assertInOrder(lines,
                "Java exception at GetStaticMethodID ForceToDraw; cleared",
                "Static method ForceToDraw \\(\\)V not found: redraw requests are disabled",
                ".*Karvon has started.*", "Layers are loaded in \\d+ ms ", "Data cached in \\d+ ms ");
        assertEquals(1, KarvonTestKit.count(lines, "Static method ForceToDraw.*"));
    }
}
