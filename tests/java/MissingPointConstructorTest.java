import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import com.pelistrom.duvaruveriduzivava.Karvon;
import org.junit.Test;

/** Runs with a Point class that has no (FF)V constructor first on the class path. */
public class MissingPointConstructorTest {
    @Test
    public void getTestObjectReturnsNullAndLogs() throws Exception {
        KarvonTestKit.resetLog();
        assertNull(new Karvon().GetTestObject());
        assertEquals(1, KarvonTestKit.count(KarvonTestKit.logLines(), "GetTestObject: constructor Point\\(FF\\)V not found"));
    }
}
