import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Address;
import com.pelistrom.duvaruveriduzivava.AddressSearchResult;
import com.pelistrom.duvaruveriduzivava.Karvon;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.BeforeClass;
import org.junit.Test;

/** `Address.AutoCompleteRequest` on the sample province. */
public class AddressSearchTest {
    private static final Karvon karvon = new Karvon();
    private static final Address address = new Address();
    private static Path sample;
    /** A word of a stored name that holds a Turkish letter, as stored (UTF-8 from the engine). */
    private static String turkishWord;

    @BeforeClass
    public static void start() throws Exception {
        sample = KarvonTestKit.startOnSample(karvon);
        // Names with Turkish letters, found through the engine itself.
        for (String letter : new String[] {"ç", "ş", "ğ", "ü", "ö", "ı"}) {
            for (AddressSearchResult.Item i : AddressTestKit.forced(address, letter).items) {
                for (String w : i.name.split(" ")) {
                    if (w.length() >= 4 && AddressTestKit.hasTurkishLetter(w)) {
                        turkishWord = w;
                        break;
                    }
                }
                if (turkishWord != null) break;
            }
            if (turkishWord != null) break;
        }
        assertNotNull("the sample holds no name with a Turkish letter", turkishWord);
    }

    @Test
    public void turkishLettersInBothCasesAndTheirLatinSpellingFindTheSameRecords() {
        List<String> spellings = new ArrayList<>();
        spellings.add(turkishWord);
        spellings.add(turkishWord.toUpperCase(AddressTestKit.TR));
        spellings.add(turkishWord.toLowerCase(AddressTestKit.TR));
        spellings.add(turkishWord.toLowerCase(java.util.Locale.ROOT));  // İ -> i + combining dot
        spellings.add(AddressTestKit.fold(turkishWord));
        spellings.add(AddressTestKit.fold(turkishWord).toUpperCase(java.util.Locale.ROOT));
        AddressSearchResult first = AddressTestKit.search(address, turkishWord);
        assertFalse("nothing found for " + turkishWord, first.items.isEmpty());
        for (String s : spellings) {
            AddressSearchResult r = AddressTestKit.search(address, s);
            assertEquals(s, AddressTestKit.keys(first), AddressTestKit.keys(r));
            for (AddressSearchResult.Item i : r.items)
                assertTrue(i.name, AddressTestKit.fold(i.name).contains(AddressTestKit.fold(turkishWord)));
        }
        // The names come back as UTF-8: the stored spelling appears unfolded.
        boolean seen = false;
        for (AddressSearchResult.Item i : first.items) seen |= i.name.contains(turkishWord);
        assertTrue(turkishWord, seen);
    }

    @Test
    public void severalWordsInAnyOrderAreAllRequired() {
        // Two words of a stored name, typed in reverse order.
        String name = null;
        for (AddressSearchResult.Item i : AddressTestKit.forced(address, "a").items) {
            String[] w = i.name.split(" ");
            if (w.length >= 2 && w[0].length() >= 3 && w[1].length() >= 3) {
                name = i.name;
                break;
            }
        }
        assertNotNull(name);
        String[] w = name.split(" ");
        AddressSearchResult r = AddressTestKit.search(address, w[1] + "  " + w[0]);
        assertFalse(r.items.isEmpty());
        assertTrue(AddressTestKit.keys(r).size() == AddressTestKit.keySet(r).size());
        for (AddressSearchResult.Item i : r.items) {
            String f = AddressTestKit.fold(i.name);
            assertTrue(i.name, f.contains(AddressTestKit.fold(w[0])) && f.contains(AddressTestKit.fold(w[1])));
        }
        // A word that no name holds empties the result.
        assertTrue(AddressTestKit.search(address, w[0] + " qqqzzz").items.isEmpty());
    }

    @Test
    public void nullTextAndNoLayersGiveAnEmptyResult() {
        AddressSearchResult r = address.AutoCompleteRequest(null, true, true, false, 0f, 0f, false, 0, false);
        assertNotNull(r);
        assertTrue(r.items.isEmpty());
        r = address.AutoCompleteRequest(null, true, true, false, 0f, 0f, false, 0, true);
        assertNotNull(r);
        assertTrue(r.items.isEmpty());
        r = address.AutoCompleteRequest(turkishWord, false, false, false, 0f, 0f, false, 0, false);
        assertNotNull(r);
        assertTrue(r.items.isEmpty());
        assertTrue(AddressTestKit.search(address, "").items.isEmpty());
    }

    @Test
    public void layersAreSearchedAsAsked() {
        AddressSearchResult pois = address.AutoCompleteRequest("a", true, false, false, 0f, 0f, false, 0, true);
        AddressSearchResult roads = address.AutoCompleteRequest("a", false, true, false, 0f, 0f, false, 0, true);
        assertFalse(pois.items.isEmpty());
        assertFalse(roads.items.isEmpty());
        for (AddressSearchResult.Item i : pois.items) assertEquals(8, i.layer);
        for (AddressSearchResult.Item i : roads.items) assertEquals(1, i.layer);
        // Points of interest are searched first.
        AddressSearchResult both = AddressTestKit.forced(address, "a");
        assertEquals(34, both.items.size());
    }

    @Test
    public void moreThan600MatchingRecordsGive34Results() throws Exception {
        long matching = AddressTestKit.recordsMatching(sample, "a");
        assertTrue("records holding an a: " + matching, matching > 600);
        assertEquals(34, AddressTestKit.forced(address, "a").items.size());
        assertEquals(34, address.AutoCompleteRequest("a", false, true, false, 0f, 0f, false, 0, true).items.size());
    }

    @Test
    public void forcedOneLetterThenPlainTwoLetters() {
        assertEquals(34, AddressTestKit.forced(address, "a").items.size());
        assertTrue(AddressTestKit.search(address, "a").items.isEmpty());
        assertTrue(AddressTestKit.search(address, "an").items.isEmpty());
        // Two letters of which one is Turkish are still two letters.
        assertTrue(AddressTestKit.search(address, "ça").items.isEmpty());
        assertFalse(AddressTestKit.forced(address, "ça").items.isEmpty());
    }

    @Test
    public void eachFilterLevelReturnsItsUnitsRecords() throws Exception {
        AddressSearchResult all = AddressTestKit.forced(address, "a");
        AddressSearchResult.Item probe = all.items.get(0);
        int[][] levels = {{probe.provinceId, 0}, {probe.districtId, 1}, {probe.orderId, 2}};
        for (int[] level : levels) {
            AddressSearchResult r = address.AutoCompleteRequest("a", true, true, false, 0f, 0f, true, level[0], true);
            assertFalse("id " + level[0], r.items.isEmpty());
            for (AddressSearchResult.Item i : r.items) {
                int id = level[1] == 0 ? i.provinceId : level[1] == 1 ? i.districtId : i.orderId;
                assertEquals("filter id " + level[0] + " " + i.name, level[0], id);
            }
        }
        // A province that holds nothing of the sample.
        int empty = probe.provinceId == 34 ? 35 : 34;
        assertTrue(address.AutoCompleteRequest("a", true, true, false, 0f, 0f, true, empty, true).items.isEmpty());
        // Ids outside the unit table (below 0, at its end and past it) name no unit:
        // nothing passes their filter, while the search without the filter finds all.
        int units = AddressTestKit.unitCount(sample);
        for (int outside : new int[] {units, units + 1000, -1, Integer.MIN_VALUE}) {
            AddressSearchResult r = address.AutoCompleteRequest("a", true, true, false, 0f, 0f, true, outside, true);
            assertTrue("id " + outside, r.items.isEmpty());
            AddressSearchResult unfiltered = address.AutoCompleteRequest("a", true, true, false, 0f, 0f, false, outside, true);
            assertEquals("id " + outside, AddressTestKit.keys(all), AddressTestKit.keys(unfiltered));
        }
    }

    @Test
    public void sortedByDistanceOrByMatchPosition() {
        AddressSearchResult any = AddressTestKit.forced(address, "a");
        AddressSearchResult.Item centre = any.items.get(any.items.size() / 2);
        AddressSearchResult r = address.AutoCompleteRequest("a", true, true, true, centre.lon, centre.lat, false, 0, true);
        assertEquals(34, r.items.size());
        for (int k = 0; k < r.items.size(); k++) {
            assertTrue(r.items.get(k).distance >= 0);
            if (k > 0) assertTrue(r.items.get(k - 1).distance <= r.items.get(k).distance);
        }
        assertTrue("the closest result lies near the point", r.items.get(0).distance < 2000);
        for (AddressSearchResult.Item i : any.items) assertEquals(-1, i.distance);
    }

    @Test
    public void positionsArriveInDegrees() {
        for (AddressSearchResult.Item i : AddressTestKit.forced(address, "a").items) {
            assertTrue(i.lon + "", i.lon > 25 && i.lon < 45);
            assertTrue(i.lat + "", i.lat > 35 && i.lat < 43);
        }
    }

    @Test
    public void theTextIsLogged() throws Exception {
        AddressTestKit.search(address, "Gökçe yolu");
        assertTrue(KarvonTestKit.logLines().contains("Gökçe yolu"));
        assertTrue(KarvonTestKit.count(KarvonTestKit.logLines(), "TOTAL: Adress Search completed in \\d+ ms \\\\n ") > 0);
    }
}
