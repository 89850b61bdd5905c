import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Point;
import java.util.Arrays;
import java.util.List;
import org.junit.Before;
import org.junit.Test;

/** GetTestObject and Callbacks.nativeMethod, on an engine that was never started. */
public class DiagnosticsTest {
    @Before
    public void freshLog() throws Exception {
        KarvonTestKit.resetLog();
    }

    @Test
    public void getTestObjectIsAlwaysANewPointAtFiveSix() {
        Karvon karvon = new Karvon();
        Point first = karvon.GetTestObject();
        Point second = karvon.GetTestObject();
        for (Point p : new Point[] {first, second}) {
            assertEquals(5.0f, p.x, 0.0f);
            assertEquals(6.0f, p.y, 0.0f);
        }
        assertNotSame(first, second);
    }

    @Test
    public void nativeMethodRecursesWithNestedLogLines() throws Exception {
        Callbacks callbacks = new Callbacks();
        callbacks.nativeMethod(3);
        assertEquals(Arrays.asList(3, 2, 1, 0), callbacks.depths);
        assertEquals(Arrays.asList(
                "In C, depth = 3, about to enter Java",
                "In C, depth = 2, about to enter Java",
                "In C, depth = 1, about to enter Java",
                "In C, depth = 0, about to enter Java",
                "In C, depth = 0, back from Java",
                "In C, depth = 1, back from Java",
                "In C, depth = 2, back from Java",
                "In C, depth = 3, back from Java"), KarvonTestKit.logLines());
    }

    /** An override in a subclass is the callback that runs. */
    @Test
    public void nativeMethodCallsTheRuntimeClassCallback() throws Exception {
        int[] seen = {-1};
        Callbacks sub = new Callbacks() {
            @Override
            public void callback(int depth) {
                seen[0] = depth;
            }
        };
        sub.nativeMethod(7);
        assertEquals(7, seen[0]);
        assertEquals(2, KarvonTestKit.logLines().size());
    }

    /** A callback that throws: the exception reaches the Java caller, after the C side's line. */
    @Test
    public void exceptionOfTheCallbackReachesTheCaller() throws Exception {
        Callbacks throwing = new Callbacks() {
            @Override
            public void callback(int depth) {
                if (depth == 0) throw new IllegalStateException("from depth 0");
                nativeMethod(depth - 1);
            }
        };
        try {
            throwing.nativeMethod(1);
            fail("the callback's exception was lost");
        } catch (IllegalStateException expected) {
            assertEquals("from depth 0", expected.getMessage());
        }
        List<String> lines = KarvonTestKit.logLines();
        assertEquals(lines.toString(), 4, lines.size());
        assertTrue(lines.get(3), lines.get(3).equals("In C, depth = 1, back from Java"));
    }
}
