import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNotSame;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The engine's own tile reader thread in a real VM: for each job it attaches itself,
 * asks for a frame through ForceToDraw after every tile and once at the end, and
 * detaches afterwards.
 */
public class TileReaderJobTest {
    private static final List<Thread> callers = new ArrayList<>();
    private static Path data;

    @BeforeClass
    public static void start() throws Exception {
        KarvonTestKit.resetLog();
        data = KarvonTestKit.freshDir("tile-data");
        BufferedImage tile = new BufferedImage(256, 256, BufferedImage.TYPE_INT_RGB);
        for (int y = 91; y < 94; ++y) {
            File f = data.resolve("tile/8/147/" + y + ".jpg").toFile();
            Files.createDirectories(f.getParentFile().toPath());
            assertTrue(ImageIO.write(tile, "jpg", f));
        }
        Karvon.setListener(new Karvon.Listener() {
            @Override
            public void forceToDraw() {
                synchronized (callers) {
                    callers.add(Thread.currentThread());
                }
            }
        });
        new Karvon().InitializeApi(data.toString());
    }

    private static void waitIdle() throws InterruptedException {
        for (int k = 0; k < 1000 && !TileThreadProbe.tileReaderIdle(); ++k) Thread.sleep(10);
        assertTrue(TileThreadProbe.tileReaderIdle());
    }

    @Test
    public void eachJobAttachesRequestsAFramePerTileAndDetaches() throws Exception {
        TileThreadProbe.requestTiles(142, 86, 8, 10, 10);  // columns 142..151, rows 86..95
        waitIdle();
        Thread first;
        synchronized (callers) {
            assertEquals("three tiles and the end of the job", 4, callers.size());
            first = callers.get(0);
            for (Thread t : callers) assertEquals(first, t);
        }
        assertNotEquals(Thread.currentThread(), first);
        first.join(5000);
        assertFalse("detached after the job", first.isAlive());

        TileThreadProbe.requestTiles(143, 86, 8, 10, 10);  // every tile kept: the end only
        waitIdle();
        synchronized (callers) {
            assertEquals(5, callers.size());
            assertNotSame("attached anew for the next job", first, callers.get(4));
        }
    }
}
