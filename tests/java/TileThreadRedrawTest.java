import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.util.ArrayList;
import java.util.List;
import org.junit.BeforeClass;
import org.junit.FixMethodOrder;
import org.junit.Test;
import org.junit.runners.MethodSorters;

/**
 * The redraw request of the tile reader thread, driven by a native stand-in thread:
 * Java is called only through the thread's own attached environment and the global
 * class reference, after any frame and scene-controller run holding the locks ends.
 */
@FixMethodOrder(MethodSorters.NAME_ASCENDING)
public class TileThreadRedrawTest {
    private static final List<Thread> callers = new ArrayList<>();
    private static volatile boolean throwFromCallback;

    @BeforeClass
    public static void listen() throws Exception {
        KarvonTestKit.resetLog();
        Karvon.setListener(new Karvon.Listener() {
            @Override
            public void forceToDraw() {
                synchronized (callers) {
                    callers.add(Thread.currentThread());
                }
                if (throwFromCallback) throw new IllegalStateException("host failed to draw");
            }
        });
    }

    @Test
    public void a_beforeStartUpNothingIsCalled() {
        new Callbacks().nativeMethod(0);  // the VM is known, the Karvon class not yet
        TileThreadProbe.runJob(TileThreadProbe.ATTACH_AND_PUBLISH);
        assertEquals(0, Karvon.redrawRequests());
    }

    @Test
    public void b_attachedThreadReachesForceToDraw() throws Exception {
        new Karvon().InitializeApi(KarvonTestKit.freshDir("empty-data-folder").toString());
        TileThreadProbe.runJob(TileThreadProbe.ATTACH_AND_PUBLISH);
        assertEquals(1, Karvon.redrawRequests());
        synchronized (callers) {
            assertNotEquals("ForceToDraw ran on the tile thread", Thread.currentThread(), callers.get(0));
        }
    }

    @Test
    public void c_threadWithoutItsOwnEnvironmentCallsNothing() throws Exception {
        int before = Karvon.redrawRequests();
        TileThreadProbe.runJob(TileThreadProbe.ATTACH_ONLY);
        TileThreadProbe.runJob(TileThreadProbe.PUBLISH_CALLER_ENV);
        assertEquals(before, Karvon.redrawRequests());
        assertEquals(1, KarvonTestKit.count(KarvonTestKit.logLines(),
                "Redraw request from a thread that is not the attached tile thread; dropped"));
    }

    @Test
    public void d_requestWaitsForTheFrameAndTheSceneController() throws Exception {
        for (boolean renderLock : new boolean[] {true, false}) {
            int before = Karvon.redrawRequests();
            TileThreadProbe.lock(renderLock);
            TileThreadProbe.startJob(TileThreadProbe.ATTACH_AND_PUBLISH);
            Thread.sleep(300);
            assertEquals("no redraw while the lock is held", before, Karvon.redrawRequests());
            TileThreadProbe.unlock(renderLock);
            TileThreadProbe.joinJob();
            assertEquals(before + 1, Karvon.redrawRequests());
        }
    }

    @Test
    public void e_exceptionOfTheHostIsClearedOnTheTileThread() throws Exception {
        int before = Karvon.redrawRequests();
        throwFromCallback = true;
        TileThreadProbe.runJob(TileThreadProbe.ATTACH_AND_PUBLISH);
        throwFromCallback = false;
        TileThreadProbe.runJob(TileThreadProbe.ATTACH_AND_PUBLISH);
        assertEquals(before + 2, Karvon.redrawRequests());
        assertEquals(1, KarvonTestKit.count(KarvonTestKit.logLines(), "Java exception at ForceToDraw; cleared"));
    }
}
