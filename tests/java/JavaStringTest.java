import static org.junit.Assert.assertArrayEquals;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import org.junit.Test;

/** javaToCString: a Java string's modified UTF-8 bytes; null is the empty string. */
public class JavaStringTest {
    private static byte[] expected(byte[] text) {
        byte[] withLen = Arrays.copyOf(text, text.length + 1);
        withLen[text.length] = (byte) (text.length + 1);
        return withLen;
    }

    @Test
    public void bytesAreTheModifiedUtf8OfTheText() {
        String[] texts = {"", "tile", "Çiçek Sokak", "İnönü Caddesi ğüşıöç"};
        for (String text : texts)
            assertArrayEquals(text, expected(text.getBytes(StandardCharsets.UTF_8)), HostHelperProbe.javaToCString(text));
    }

    @Test
    public void nullIsTheEmptyString() {
        assertArrayEquals(new byte[] {1}, HostHelperProbe.javaToCString(null));
    }
}
