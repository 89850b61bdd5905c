import static org.junit.Assert.assertEquals;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.nio.file.Path;
import java.util.List;
import org.junit.Test;

/**
 * A folder that already ends in "/" gets a second one, which the file system accepts:
 * every other file loads, and the one missing file is reported under "folder//name".
 */
public class StartupTrailingSlashTest {
    @Test
    public void slashIsAppendedToAFolderEndingInOne() throws Exception {
        KarvonTestKit.resetLog();
        Path folder = KarvonTestKit.sampleWithout("sample-without-rest", "rest");
        new Karvon().InitializeApi(folder + "/");

        List<String> lines = KarvonTestKit.logLines();
        KarvonTestKit.assertInOrder(lines, KarvonTestKit.STARTUP_LINES);
        List<String> errors = lines.stream().filter(l -> l.startsWith("Map file ")).toList();
        assertEquals(lines.toString(), 1, errors.size());
        assertEquals(true, errors.get(0).startsWith("Map file " + folder + "//rest could not be opened"));
    }
}
