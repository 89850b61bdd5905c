import static org.junit.Assert.assertEquals;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.nio.file.Path;
import java.util.List;
import java.util.regex.Pattern;
import org.junit.Test;

/** Both atlas descriptions are missing: each is logged, nothing is read, start-up completes. */
public class StartupWithoutAtlasesTest {
    @Test
    public void missingAtlasesAreLoggedAndStartupCompletes() throws Exception {
        KarvonTestKit.resetLog();
        Path folder = KarvonTestKit.sampleWithout("sample-without-atlases", "k.tc", "o11.fc");
        new Karvon().InitializeApi(folder.toString());

        List<String> lines = KarvonTestKit.logLines();
        String permissions = Pattern.quote("..\\n  Be sure that you have read&write permissions ");
        KarvonTestKit.assertInOrder(lines, "THREADS INIT START", Pattern.quote(folder + "/k.tc"),
                "Unable to open texture atlas file " + permissions, "Unable to open font atlas file " + permissions,
                "Building loaded ", "Network loaded ", "Layers are loaded in \\d+ ms ", "Data cached in \\d+ ms ");
        assertEquals(0, KarvonTestKit.count(lines, ".*atlas loaded.*"));
    }
}
