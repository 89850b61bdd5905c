import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Address;
import com.pelistrom.duvaruveriduzivava.AddressSearchResult;
import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Navigation;
import com.pelistrom.duvaruveriduzivava.NavigationCommandV2;
import com.pelistrom.duvaruveriduzivava.Network;
import com.pelistrom.duvaruveriduzivava.Poi;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.stream.Stream;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Every entry point on a sample province whose map files were damaged past their
 * headers: one byte in 256 of every record, name, link and tree area replaced by a
 * random one (the same bytes every run). The headers still hold, so the files load
 * and every decoder, the route search and the guidance meet the damaged records. Each
 * call answers; the harness fails the class on a crash or a JNI warning.
 */
public class HostileMapFilesTest {
    private static final Karvon karvon = new Karvon();
    private static final Navigation nav = new Navigation();
    private static final Address address = new Address();
    private static Path data;

    private static final List<String> MAP_FILES = Arrays.asList(
            "building2", "network", "navigation_v2", "poiAdress", "poi", "nodes_v2", "region2", "permanent",
            "orderpolygon2", "networkAdress", "orderfile", "orderAdress", "rest", "densitymap");
    /** Bytes of every file left as they are: the longest header. */
    private static final int HEADER = 72;

    @BeforeClass
    public static void start() throws Exception {
        KarvonTestKit.resetLog();
        Path sample = KarvonTestKit.sampleDir();
        data = KarvonTestKit.freshDir("damaged");
        try (Stream<Path> entries = Files.list(sample)) {
            for (Path entry : (Iterable<Path>) entries::iterator) {
                String name = entry.getFileName().toString();
                if (!MAP_FILES.contains(name)) {
                    Files.createSymbolicLink(data.resolve(name), entry.toAbsolutePath());
                    continue;
                }
                byte[] bytes = Files.readAllBytes(entry);
                Random random = new Random(name.hashCode());
                for (int i = HEADER; i < bytes.length; i++)
                    if (random.nextInt(256) == 0) bytes[i] = (byte) random.nextInt(256);
                Files.write(data.resolve(name), bytes);
            }
        }
        karvon.InitializeApi(data.toString());
        karvon.SetBackgroundMode();
        assertEquals(1, KarvonTestKit.count(KarvonTestKit.logLines(), ".*Karvon has started.*"));
    }

    /** A place of the sample area by its local metres, degrees. */
    private static float[] place(double lx, double ly) {
        return new float[] {(float) NavigationTestKit.lon(NavigationTestKit.CENTRE_X + lx),
                            (float) NavigationTestKit.lat(NavigationTestKit.CENTRE_Y + ly)};
    }

    @Test
    public void searchesAndTheirFeaturesAnswer() {
        String[] queries = {"atat\u00FCrk", "sokak", "caddesi", "bulvar\u0131", "mahallesi", "yolu", "k\u0131z\u0131lay",
                            "ankara", "park", "cami", "okul", "meydan\u0131", "g\u00FCl", "oran", "dikmen"};
        int checked = 0;
        for (String q : queries) {
            for (boolean forced : new boolean[] {false, true}) {
                for (boolean byDistance : new boolean[] {false, true}) {
                    AddressSearchResult r = address.AutoCompleteRequest(q, true, true, byDistance, 32.8f, 39.9f,
                                                                        byDistance, 6, forced);
                    assertNotNull(q, r);
                    for (AddressSearchResult.Item i : r.items) {
                        assertNotNull(i.name);
                        if (i.layer == 1) {
                            Network n = karvon.GetNetwork(i.position);
                            if (n != null) assertNotNull(n.name);
                        } else {
                            Poi p = karvon.GetPoi(i.position);
                            if (p != null) assertNotNull(p.name);
                        }
                        for (int id : new int[] {i.orderId, i.districtId, i.provinceId}) Karvon.LoadOrderItem(id);
                        checked++;
                    }
                }
            }
            for (String prefix : new String[] {"a", "ka", "s"})
                assertNotNull(address.AutoCompleteRequest(prefix + q, true, true, true, 32.8f, 39.9f, true, 1000, true));
        }
        System.out.println("results looked up: " + checked);
    }

    @Test
    public void everyRecordPositionAndUnitAnswers() throws Exception {
        for (int p = -4; p < Files.size(data.resolve("network")) + 4; p++) {
            Network n = karvon.GetNetwork(p);
            if (n == null) continue;
            assertNotNull(n.name);
            for (float[] v : n.points) assertTrue(Float.isFinite(v[0]) && Float.isFinite(v[1]));
        }
        for (int p = -4; p < Files.size(data.resolve("poi")) + 4; p++) {
            Poi poi = karvon.GetPoi(p);
            if (poi != null) assertNotNull(poi.name);
        }
        Karvon.setListener(new AddressTestKit.OrderRecorder());
        for (int id = -2; id < Files.size(data.resolve("orderfile")) / 6 + 2; id++) Karvon.LoadOrderItem(id);
        Karvon.setListener(null);
    }

    @Test
    public void reverseGeocodeAnswersEverywhere() {
        for (int ix = -10; ix <= 10; ix++) {
            for (int iy = -10; iy <= 10; iy++) {
                float[] p = place(ix * 700.0, iy * 700.0);
                Address a = address.ReverseGeocode(p[0], p[1]);
                assertNotNull(a);
                assertNotNull(a.city);
                assertNotNull(a.road);
            }
        }
        // Out to the east end of the province and beyond.
        for (double lon = 32.5; lon < 34.0; lon += 0.05) assertNotNull(address.ReverseGeocode((float) lon, 39.9f));
    }

    @Test
    public void routesAndGuidanceAnswer() {
        Random random = new Random(7);
        int routes = 0;
        for (int k = 0; k < 30; k++) {
            float[] from = place(random.nextInt(8000) - 4000, random.nextInt(8000) - 5000);
            float[] to = place(random.nextInt(8000) - 4000, random.nextInt(8000) - 5000);
            float[] line = nav.StartAndGetResult(from[0], from[1], to[0], to[1], random.nextBoolean(),
                                                 random.nextBoolean(), random.nextBoolean());
            assertNotNull(line);
            assertEquals(0, line.length % 2);
            if (line.length > 0) routes++;
            for (float v : line) assertTrue(Float.isFinite(v));
            // Drive the line, then a little beside it.
            for (int i = 0; i + 1 < line.length; i += 2) {
                for (double side : new double[] {0, 40}) {
                    NavigationCommandV2 c = karvon.QueryManifestDataNEW((float) (NavigationTestKit.lon(line[i] + side)),
                                                                        (float) NavigationTestKit.lat(line[i + 1]), 50f);
                    assertNotNull(c);
                    assertNotNull(c.commands);
                    assertNotNull(nav.GetNavStateLine());
                    assertNotNull(nav.GetNavStateCurrentAlert());
                    assertNotNull(nav.GetNavStateNextAlert());
                    nav.GetNavStateDistanceToTarget();
                    nav.GetNavStateSpeedLimit();
                }
            }
            nav.Stop();
        }
        System.out.println("routes found on the damaged province: " + routes);
    }
}
