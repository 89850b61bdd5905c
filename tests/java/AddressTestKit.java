import com.pelistrom.duvaruveriduzivava.Address;
import com.pelistrom.duvaruveriduzivava.AddressSearchResult;
import com.pelistrom.duvaruveriduzivava.Karvon;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Locale;
import java.util.Set;

/** Helpers of the address search and feature detail tests. */
final class AddressTestKit {
    private AddressTestKit() {}

    static final Locale TR = Locale.forLanguageTag("tr");

    /** The engine's folding of a (UTF-8) text: Turkish letters to Latin ones, lower case. */
    static String fold(String s) {
        StringBuilder b = new StringBuilder();
        for (char c : s.toCharArray()) {
            switch (c) {
                case 'Ç': case 'ç': b.append('c'); break;
                case 'Ğ': case 'ğ': b.append('g'); break;
                case 'Ö': case 'ö': b.append('o'); break;
                case 'Ü': case 'ü': b.append('u'); break;
                case 'İ': case 'ı': b.append('i'); break;
                case 'Ş': case 'ş': b.append('s'); break;
                case '\u0307': break;  // the dot that Java's lower case adds to İ
                default: b.append(c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c);
            }
        }
        return b.toString();
    }

    static boolean hasTurkishLetter(String s) {
        for (char c : s.toCharArray())
            if ("ÇçĞğÖöÜüİıŞş".indexOf(c) >= 0) return true;
        return false;
    }

    static AddressSearchResult search(Address a, String text) {
        return a.AutoCompleteRequest(text, true, true, false, 0f, 0f, false, 0, false);
    }

    static AddressSearchResult forced(Address a, String text) {
        return a.AutoCompleteRequest(text, true, true, false, 0f, 0f, false, 0, true);
    }

    /** (layer, record position) of every item, in order. */
    static List<String> keys(AddressSearchResult r) {
        List<String> k = new ArrayList<>();
        for (AddressSearchResult.Item i : r.items) k.add(i.layer + ":" + i.position);
        return k;
    }

    static Set<String> keySet(AddressSearchResult r) {
        return new HashSet<>(keys(r));
    }

    /** What `addToOrder` reported, in order. */
    static final class OrderRecorder implements Karvon.Listener {
        static final class Item {
            final int id;
            final String name;
            final int level;
            final int parent;

            Item(int id, String name, int level, int parent) {
                this.id = id;
                this.name = name;
                this.level = level;
                this.parent = parent;
            }
        }

        final List<Item> items = new ArrayList<>();

        @Override
        public void orderItem(int id, String name, int level, int parentId) {
            items.add(new Item(id, name, level, parentId));
        }

        Item last() {
            return items.isEmpty() ? null : items.get(items.size() - 1);
        }
    }

    /** Number of administrative units: the size of "orderfile" over 6. */
    static int unitCount(Path data) throws IOException {
        return (int) (Files.size(data.resolve("orderfile")) / 6);
    }

    /** A road record of "network" as stored: its position, whether named, its point count. */
    static final class RoadRecord {
        final int position;
        final boolean named;
        final int points;

        RoadRecord(int position, boolean named, int points) {
            this.position = position;
            this.named = named;
            this.points = points;
        }
    }

    /**
     * Records (reverse pointers) of the road and POI name files whose folded name holds
     * the folded word: what a search of the word can match at most.
     */
    static long recordsMatching(Path data, String word) throws IOException {
        long total = 0;
        String w = fold(word);
        for (String file : new String[] {"networkAdress", "poiAdress"}) {
            byte[] f = Files.readAllBytes(data.resolve(file));
            ByteBuffer b = ByteBuffer.wrap(f).order(ByteOrder.LITTLE_ENDIAN);
            int area = b.getInt(0), index = b.getInt(8), entries = b.getInt(12) / 4;
            for (int i = 0; i < entries; i++) {
                int at = area + (b.getInt(index + 4 * i) & 0x7FFFFFFF);
                int n = f[at] & 0xFF;
                String name = new String(f, at + 1, n, java.nio.charset.Charset.forName("windows-1254"));
                if (fold(name).contains(w)) total += (f[at + 1 + n] & 0xFF) | (f[at + 2 + n] & 0xFF) << 8;
            }
        }
        return total;
    }

    private static final int[] DELTA_BYTES = {2, 3, 4, 5};

    /** Every road record, walked from the record area at byte 72 up to the first tree section. */
    static List<RoadRecord> roadRecords(Path data) throws IOException {
        byte[] f = Files.readAllBytes(data.resolve("network"));
        ByteBuffer b = ByteBuffer.wrap(f).order(ByteOrder.LITTLE_ENDIAN);
        long end = f.length;
        for (int k = 0; k < 8; k++) {
            long offset = b.getInt(8 + 8 * k) & 0xFFFFFFFFL;
            long size = b.getInt(12 + 8 * k) & 0xFFFFFFFFL;
            if (size > 0 && offset >= 72) end = Math.min(end, offset);
        }
        List<RoadRecord> out = new ArrayList<>();
        long at = 72;
        while (at + 15 <= end) {
            int b0 = f[(int) at] & 0xFF, b5 = f[(int) at + 5] & 0xFF, b6 = f[(int) at + 6] & 0xFF;
            boolean named = (b0 & 1) != 0;
            int encoding = (b5 >> 4) & 3;
            int n = (b5 >> 6) | (b6 << 2);
            long size = (named ? 18 : 15) + (n > 1 ? (long) (n - 1) * DELTA_BYTES[encoding] : 0);
            if (at + size > end) break;
            out.add(new RoadRecord((int) (at - 72), named, n));
            at += size;
        }
        return out;
    }
}
