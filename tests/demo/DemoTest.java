import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import org.junit.Test;

/**
 * The demo launcher (KARVON_DEMO) as a newcomer runs it: a data folder that is not
 * there fails at once with the reason, and frames of one colour are never reported as
 * a drawn map (with --expect-map they fail the demo).
 */
public class DemoTest {
    private static final Path TMP = Paths.get(System.getenv("KARVON_TEST_TMP"));

    private static final class Run {
        int status;
        String output;  // standard output and error
    }

    private static Run demo(String... args) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>();
        command.add(System.getenv("KARVON_DEMO"));
        command.addAll(List.of(args));
        ProcessBuilder pb = new ProcessBuilder(command).redirectErrorStream(true);
        pb.environment().remove("KARVON_LOG_FILE");  // the launcher puts the log in the output folder
        Process p = pb.start();
        Run r = new Run();
        r.output = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        r.status = p.waitFor();
        return r;
    }

    private static Path fresh(String name) throws IOException {
        Path dir = TMP.resolve(name);
        if (Files.exists(dir)) {
            try (var all = Files.walk(dir)) {
                all.sorted((a, b) -> b.getNameCount() - a.getNameCount()).forEach(p -> p.toFile().delete());
            }
        }
        Files.createDirectories(dir);
        return dir;
    }

    @Test
    public void aMissingDataFolderFailsWithTheReasonAndWritesNothing() throws Exception {
        Path dir = fresh("missing");
        Path nowhere = dir.resolve("no-such-folder");
        Run r = demo(nowhere.toString(), dir.resolve("out").toString());
        assertEquals(r.output, 1, r.status);
        assertTrue(r.output, r.output.contains("demo failed: the data folder " + nowhere + " does not exist"));
        assertFalse(Files.exists(dir.resolve("out").resolve("summary.txt")));
    }

    @Test
    public void aFileGivenAsTheDataFolderFailsWithTheReason() throws Exception {
        Path dir = fresh("file");
        Path file = Files.write(dir.resolve("network"), new byte[] {1, 2, 3});
        Run r = demo(file.toString(), dir.resolve("out").toString());
        assertEquals(r.output, 1, r.status);
        assertTrue(r.output, r.output.contains("demo failed: the data folder " + file + " is not a folder"));
    }

    @Test
    public void badArgumentsGiveTheUsage() throws Exception {
        for (String[] args : new String[][] {{}, {"only-one"}, {"a", "b", "c"}, {"--expect-map", "a"}, {"--frob", "a", "b"}}) {
            Run r = demo(args);
            assertEquals(String.join(" ", args) + ": " + r.output, 2, r.status);
            assertTrue(r.output, r.output.contains("usage: KarvonDemo [--expect-map] DATA_FOLDER OUT_FOLDER"));
        }
    }

    // A folder without map data: the engine starts and answers, but there is no map to draw.
    @Test
    public void framesOfOneColourAreReportedAsNoMap() throws Exception {
        Path dir = fresh("empty");
        Path data = Files.createDirectories(dir.resolve("data"));
        Path out = dir.resolve("out");
        Run r = demo(data.toString(), out.toString());
        assertEquals(r.output, 0, r.status);
        assertTrue(r.output, r.output.contains("frame 1: OpenGLUpdate returned after"));
        assertTrue(r.output, r.output.contains("one colour #"));
        assertTrue(r.output, r.output.contains("(map not drawn)"));
        assertFalse(r.output, r.output.contains(" drawn in "));
        String summary = new String(Files.readAllBytes(out.resolve("summary.txt")), StandardCharsets.UTF_8);
        assertTrue(summary, summary.contains("frames hold one colour: the map was not drawn"));
        assertTrue(Files.size(out.resolve("karvon.log")) > 0);  // the launcher's default log
    }

    @Test
    public void withExpectMapAFrameOfOneColourFailsTheDemo() throws Exception {
        Path dir = fresh("expect-map");
        Path data = Files.createDirectories(dir.resolve("data"));
        Path out = dir.resolve("out");
        Run r = demo("--expect-map", data.toString(), out.toString());
        assertEquals(r.output, 1, r.status);
        assertTrue(r.output, r.output.contains("demo failed: frame 1 (frame_1.png) holds one colour #"));
        assertTrue(r.output, r.output.contains(": the map was not drawn"));
        // The other steps still ran and the summary was written.
        String summary = new String(Files.readAllBytes(out.resolve("summary.txt")), StandardCharsets.UTF_8);
        assertTrue(summary, summary.contains("== Address search"));
        assertTrue(summary, summary.contains("failed: frame 3 (frame_3.png) holds one colour"));
    }
}
