import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Address;
import com.pelistrom.duvaruveriduzivava.AddressSearchResult;
import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Network;
import com.pelistrom.duvaruveriduzivava.Poi;
import java.nio.file.Path;
import org.junit.BeforeClass;
import org.junit.Test;

/** `GetNetwork`, `GetPoi` and `LoadOrderItem` on the sample province. */
public class FeatureDetailTest {
    private static final Karvon karvon = new Karvon();
    private static final Address address = new Address();
    private static final AddressTestKit.OrderRecorder orders = new AddressTestKit.OrderRecorder();
    private static Path sample;

    @BeforeClass
    public static void start() throws Exception {
        sample = KarvonTestKit.startOnSample(karvon);
        Karvon.setListener(orders);
    }

    private static AddressSearchResult.Item first(int layer) {
        AddressSearchResult r = address.AutoCompleteRequest("a", layer == 8, layer == 1, false, 0f, 0f, false, 0, true);
        assertFalse(r.items.isEmpty());
        return r.items.get(0);
    }

    @Test
    public void networkOfASearchResultHasItsNameAndGeometryInDegrees() {
        for (AddressSearchResult.Item hit : AddressTestKit.forced(address, "a").items) {
            if (hit.layer != 1) continue;
            Network n = karvon.GetNetwork(hit.position);
            assertNotNull(n);
            assertEquals(hit.name, n.name);
            assertEquals(hit.orderId, n.unitId);
            assertTrue(n.points.size() >= 2);
            // The search places a road at its first point.
            assertEquals(hit.lon, n.points.get(0)[0], 1e-5);
            assertEquals(hit.lat, n.points.get(0)[1], 1e-5);
            for (float[] p : n.points) {
                assertTrue(p[0] > 25 && p[0] < 45);
                assertTrue(p[1] > 35 && p[1] < 43);
            }
            assertTrue(n.directionFlow >= 0 && n.directionFlow <= 15);
            assertTrue(n.fromNode >= 0 && n.toNode >= 0);
        }
    }

    @Test
    public void directionFlowCarriesTheDirectionCodeAndTheRestrictedFlag() {
        // One Gül Sokak is one-way along its points (code 3); Askeri Bölge Yolu is restricted.
        boolean oneWay = false, restricted = false;
        for (AddressSearchResult.Item hit : address.AutoCompleteRequest("gül sokak", false, true, false, 0f, 0f, false, 0, false).items) {
            Network n = karvon.GetNetwork(hit.position);
            assertEquals("Gül Sokak", n.name);
            oneWay |= (n.directionFlow & 7) == 3;
        }
        for (AddressSearchResult.Item hit : address.AutoCompleteRequest("askeri bölge", false, true, false, 0f, 0f, false, 0, false).items) {
            Network n = karvon.GetNetwork(hit.position);
            assertEquals(8, n.directionFlow & 8);
            restricted = true;
        }
        assertTrue(oneWay && restricted);
    }

    @Test
    public void unnamedRoadHasTheEmptyName() throws Exception {
        int checked = 0;
        for (AddressTestKit.RoadRecord r : AddressTestKit.roadRecords(sample)) {
            Network n = karvon.GetNetwork(r.position);
            assertNotNull("road at " + r.position, n);
            assertEquals(r.points, n.points.size());
            if (!r.named) {
                assertEquals("", n.name);
                checked++;
            } else {
                assertFalse(n.name.isEmpty());
            }
        }
        assertTrue("the sample holds unnamed roads", checked > 0);
    }

    @Test
    public void poiOfASearchResultHasItsNameAndPosition() {
        AddressSearchResult.Item hit = first(8);
        Poi p = karvon.GetPoi(hit.position);
        assertNotNull(p);
        assertEquals(hit.name, p.name);
        assertEquals(hit.position, p.position);
        assertEquals(hit.lon, p.lon, 1e-6);
        assertEquals(hit.lat, p.lat, 1e-6);
    }

    @Test
    public void positionsOutsideTheirFilesGiveNull() throws Exception {
        long networkSize = java.nio.file.Files.size(sample.resolve("network"));
        long poiSize = java.nio.file.Files.size(sample.resolve("poi"));
        for (int bad : new int[] {-1, -72, Integer.MIN_VALUE, (int) networkSize, Integer.MAX_VALUE})
            assertNull("road " + bad, karvon.GetNetwork(bad));
        for (int bad : new int[] {-16, -1, Integer.MIN_VALUE, (int) poiSize - 16, Integer.MAX_VALUE})
            assertNull("poi " + bad, karvon.GetPoi(bad));
        assertTrue(KarvonTestKit.count(KarvonTestKit.logLines(), "GetNetwork: no road record at -1") > 0);
    }

    @Test
    public void orderItemsOutsideTheTableReportNothing() throws Exception {
        int units = AddressTestKit.unitCount(sample);
        int before = orders.items.size();
        assertEquals(0, Karvon.LoadOrderItem(-1));
        assertEquals(0, Karvon.LoadOrderItem(units));
        assertEquals(0, Karvon.LoadOrderItem(Integer.MIN_VALUE));
        assertEquals(0, Karvon.LoadOrderItem(Integer.MAX_VALUE));
        assertEquals(before, orders.items.size());
        assertEquals(1, Karvon.LoadOrderItem(units - 1));
        assertEquals(units - 1, orders.last().id);
    }

    @Test
    public void provinceDistrictAndNeighbourhoodLevels() {
        AddressSearchResult.Item hit = first(1);
        assertEquals(1, Karvon.LoadOrderItem(hit.provinceId));
        AddressTestKit.OrderRecorder.Item province = orders.last();
        assertEquals(hit.provinceId, province.id);
        assertEquals(0, province.level);
        assertFalse(province.name.isEmpty());

        assertEquals(1, Karvon.LoadOrderItem(hit.districtId));
        AddressTestKit.OrderRecorder.Item district = orders.last();
        assertEquals(1, district.level);
        assertEquals(hit.provinceId, district.parent);

        assertEquals(1, Karvon.LoadOrderItem(hit.orderId));
        AddressTestKit.OrderRecorder.Item unit = orders.last();
        assertEquals(2, unit.level);
        assertEquals(hit.districtId, unit.parent);

        // Province 81 exists in every unit table.
        assertEquals(1, Karvon.LoadOrderItem(81));
        assertEquals(0, orders.last().level);
    }
}
