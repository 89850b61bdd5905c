import static org.junit.Assert.assertEquals;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.util.List;
import org.junit.Test;

/** "building2" is optional: without it buildings are off and nothing else is reported. */
public class StartupWithoutBuildingTest {
    @Test
    public void missingBuildingFileIsTheNormalCase() throws Exception {
        KarvonTestKit.resetLog();
        new Karvon().InitializeApi(KarvonTestKit.sampleWithout("sample-without-building2", "building2").toString());

        List<String> lines = KarvonTestKit.logLines();
        KarvonTestKit.assertInOrder(lines, "THREADS INIT START", "Building not loaded", "Network loaded ",
                "Layers are loaded in \\d+ ms ", "Data cached in \\d+ ms ");
        assertEquals(0, KarvonTestKit.count(lines, "Building loaded "));
        assertEquals(lines.toString(), 0, KarvonTestKit.count(lines, "Map file .*"));
    }
}
