import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * `LoadOrderItem`'s name override: the sample province with one unit renamed so that
 * its name contains "Dinik" (a copy of "orderAdress" patched in place, every other file
 * linked).
 */
public class FeatureOrderNameTest {
    private static final Karvon karvon = new Karvon();
    private static final AddressTestKit.OrderRecorder orders = new AddressTestKit.OrderRecorder();
    private static final Charset WIN1254 = Charset.forName("windows-1254");
    private static int renamed;
    private static int other;
    private static String otherName;

    /** Name area offset + name offset of unit i, and its length byte position. */
    private static int nameAt(byte[] orderfile, byte[] names, int id) {
        ByteBuffer u = ByteBuffer.wrap(orderfile).order(ByteOrder.LITTLE_ENDIAN);
        int offset = (u.get(6 * id + 3) & 0xFF) | (u.get(6 * id + 4) & 0xFF) << 8 | (u.get(6 * id + 5) & 0xFF) << 16;
        int area = ByteBuffer.wrap(names).order(ByteOrder.LITTLE_ENDIAN).getInt(0);
        return area + offset;
    }

    @BeforeClass
    public static void start() throws Exception {
        KarvonTestKit.resetLog();
        Path copy = KarvonTestKit.sampleWithout("dinik", "orderAdress");
        byte[] orderfile = Files.readAllBytes(copy.resolve("orderfile"));
        byte[] names = Files.readAllBytes(KarvonTestKit.sampleDir().resolve("orderAdress"));
        int units = orderfile.length / 6;
        // A unit below the provinces with a name of at least 5 letters becomes "Dinik...";
        // one with a Turkish letter keeps its name.
        for (int id = 82; id < units && (renamed == 0 || other == 0); id++) {
            int at = nameAt(orderfile, names, id);
            int n = names[at] & 0xFF;
            String name = new String(names, at + 1, n, WIN1254);
            if (renamed == 0 && n >= 5 && !name.contains("Dinik")) {
                names[at + 1] = 'D';
                names[at + 2] = 'i';
                names[at + 3] = 'n';
                names[at + 4] = 'i';
                names[at + 5] = 'k';
                renamed = id;
            } else if (other == 0 && AddressTestKit.hasTurkishLetter(name)) {
                other = id;
                otherName = name;
            }
        }
        assertTrue(renamed > 0 && other > 0);
        Files.write(copy.resolve("orderAdress"), names);
        karvon.InitializeApi(copy.toString());
        Karvon.setListener(orders);
    }

    @Test
    public void nameWithDinikIsReplaced() {
        assertEquals(1, Karvon.LoadOrderItem(renamed));
        assertEquals(renamed, orders.last().id);
        assertEquals("Gafarlı Köyü(Dinikar Mahallesi)", orders.last().name);
    }

    @Test
    public void otherNamesAreConvertedAndOtherwiseUnchanged() {
        assertEquals(1, Karvon.LoadOrderItem(other));
        assertEquals(otherName, orders.last().name);
    }
}
