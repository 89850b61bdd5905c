import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.util.Arrays;
import org.junit.Test;

/**
 * Runs with a Callbacks class that has no callback "(I)V" first on the class path: the
 * failed lookup's exception is cleared, nothing is logged and nothing is thrown.
 */
public class NoCallbackMethodTest {
    @Test
    public void nativeMethodWithoutCallbackDoesNothing() throws Exception {
        KarvonTestKit.resetLog();
        Callbacks callbacks = new Callbacks();
        assertTrue("the class path must bring the variant without callback",
                Arrays.stream(Callbacks.class.getMethods()).noneMatch(m -> m.getName().equals("callback")));
        callbacks.nativeMethod(3);
        callbacks.nativeMethod(0);
        assertEquals(0, KarvonTestKit.logLines().size());
    }
}
