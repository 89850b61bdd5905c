import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.nio.file.Path;
import java.util.List;
import org.junit.Test;

/** A required map file is missing: it is logged under "folder/name" and start-up completes. */
public class StartupMissingFileTest {
    @Test
    public void missingRequiredFileIsLoggedAndStartupCompletes() throws Exception {
        KarvonTestKit.resetLog();
        Path folder = KarvonTestKit.sampleWithout("sample-without-densitymap", "densitymap");
        new Karvon().InitializeApi(folder.toString());

        List<String> lines = KarvonTestKit.logLines();
        KarvonTestKit.assertInOrder(lines, "Network loaded ",
                "Map file " + java.util.regex.Pattern.quote(folder + "/densitymap") + " could not be opened.*",
                "Layers are loaded in \\d+ ms ", "Data cached in \\d+ ms ");
        assertEquals(lines.toString(), 1, KarvonTestKit.count(lines, "Map file .*"));
        assertTrue(lines.contains("Building loaded "));
    }
}
