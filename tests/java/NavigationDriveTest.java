import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Navigation;
import com.pelistrom.duvaruveriduzivava.NavigationCommandV2;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Simulated drives on the sample province through the Java API: a route is started,
 * then positions every 20 m along the returned line (converted to degrees) are fed
 * to the guidance query at 50 km/h.
 */
public class NavigationDriveTest {
    private static final Karvon karvon = new Karvon();
    private static final Navigation nav = new Navigation();

    // Atatürk Bulvarı southbound, north of Kuğulu Meydanı; the target on Oran Caddesi
    // east of Dikmen Caddesi: the roundabout, the interchange bridge, both tunnels and
    // a left turn lie between.
    private static final double[] TOWN_START = NavigationTestKit.local(0, -1100);
    private static final double[] ORAN_TARGET = NavigationTestKit.local(600, -4800);
    // The eastbound motorway carriageway west of the town interchange.
    private static final double[] MOTORWAY_START = NavigationTestKit.local(-2000, -2415);

    @BeforeClass
    public static void start() throws Exception {
        KarvonTestKit.startOnSample(karvon);
        karvon.SetBackgroundMode();
    }

    private static List<NavigationTestKit.Fix> drive(List<double[]> positions) {
        List<NavigationTestKit.Fix> fixes = new ArrayList<>();
        for (double[] p : positions) {
            NavigationTestKit.Fix f = NavigationTestKit.query(karvon, nav, p, 50f);
            fixes.add(f);
            if (f.says(NavigationTestKit.MC_HEDEFINIZE_ULASTINIZ) && f.command.kind == 0) break;
        }
        System.out.println("announcements:" + NavigationTestKit.describe(NavigationTestKit.announcements(fixes)));
        return fixes;
    }

    /** The line begins at the start's projection and ends at the target's. */
    private static void assertLineJoins(float[] line, double[] from, double[] to) {
        assertTrue("no route: " + line.length, line.length >= 4);
        assertEquals(0, line.length % 2);
        assertTrue(Math.hypot(line[0] - from[0], line[1] - from[1]) < 3);
        assertTrue(Math.hypot(line[line.length - 2] - to[0], line[line.length - 1] - to[1]) < 3);
    }

    /** What must hold at every fix of a drive on the route, from `first` to `last`. */
    private static void assertOnRoute(List<NavigationTestKit.Fix> fixes, int first, int last) {
        float previous = Float.MAX_VALUE;
        int previousPhrase = Integer.MAX_VALUE;
        for (int i = first; i <= last; i++) {
            NavigationTestKit.Fix f = fixes.get(i);
            String where = f + NavigationTestKit.describe(fixes.subList(Math.max(first, i - 3), i));
            // The distance to the target never grows (positions lie on a whole-metre grid).
            assertTrue("remaining grew at " + where, f.distanceToTarget <= previous + 1.5f);
            previous = f.distanceToTarget;
            // The projected point lies on the current segment, next to the position.
            assertTrue(where, f.segmentLine.length >= 4);
            assertTrue(where, NavigationTestKit.distanceToLine(f.segmentLine, f.projected[0], f.projected[1]) < 0.5);
            assertTrue(where, Math.hypot(f.projected[0] - f.x, f.projected[1] - f.y) < 2.5);
            // The closest piece is one of the segment's pieces.
            boolean piece = false;
            for (int k = 0; k + 3 < f.segmentLine.length; k += 2)
                piece |= f.segmentLine[k] == f.closestPiece[0] && f.segmentLine[k + 1] == f.closestPiece[1]
                         && f.segmentLine[k + 2] == f.closestPiece[2] && f.segmentLine[k + 3] == f.closestPiece[3];
            assertTrue("closest piece not on the segment at " + where, piece);
            // Distance phrases shrink as the manoeuvre nears; at the manoeuvre none is said.
            NavigationCommandV2 c = f.command;
            if (c.kind == 1 || c.kind == 2) {
                int metres = NavigationTestKit.phraseMetres(c.distanceCode);
                assertTrue("phrase grew at " + where, metres < previousPhrase);
                previousPhrase = metres;
                assertEquals(where, c.kind == 1 ? NavigationTestKit.MC_SONRA : NavigationTestKit.MC_BOYUNCA,
                             c.prefixCommand);
            } else if (c.kind == 0) {
                assertEquals(where, 100, c.distanceCode);
                assertEquals(where, -1, c.prefixCommand);
                previousPhrase = Integer.MAX_VALUE;
            } else {
                assertEquals(where, 100, c.distanceCode);
            }
            assertTrue(where, c.commands.length > 0 || c.kind == 3);
        }
    }

    /** Index of the first list at or after `from` that `test` accepts, or fails. */
    private interface ListTest {
        boolean accepts(int[] list);
    }

    private static int find(List<int[]> lists, int from, ListTest test, String what, List<NavigationTestKit.Fix> d) {
        for (int i = from; i < lists.size(); i++)
            if (test.accepts(lists.get(i))) return i;
        throw new AssertionError("no " + what + " after manoeuvre " + from + " in" + NavigationTestKit.describe(d));
    }

    private static void assertArrivedAndReleased(List<NavigationTestKit.Fix> drive) {
        NavigationTestKit.Fix last = drive.get(drive.size() - 1);
        assertEquals(last.toString(), 0, last.command.kind);
        assertArrayEquals(new int[] {NavigationTestKit.MC_HEDEFINIZE_ULASTINIZ}, last.command.commands);
        assertEquals(0f, last.totalLength, 0f);
        // The route is gone: later fixes answer the default.
        NavigationCommandV2 after = karvon.QueryManifestDataNEW((float) NavigationTestKit.lon(last.x),
                                                                (float) NavigationTestKit.lat(last.y), 50f);
        assertEquals(3, after.kind);
        assertEquals(100, after.distanceCode);
        assertEquals(-1, after.prefixCommand);
        assertEquals(0, after.commands.length);
        // Before arriving, the target was announced ahead.
        boolean ahead = false;
        for (NavigationTestKit.Fix f : drive)
            ahead |= f.command.kind == 1 && f.says(NavigationTestKit.MC_HEDEFINIZE_ULASACAKSINIZ);
        assertTrue("arrival was not announced ahead" + NavigationTestKit.describe(NavigationTestKit.announcements(drive)),
                   ahead);
    }

    /** Roundabout exit 3, the bridge, the two tunnels with the left turn after the second, arrival. */
    private static void assertTownCommands(List<NavigationTestKit.Fix> drive) {
        List<NavigationTestKit.Fix> said = NavigationTestKit.announcements(drive);
        List<int[]> at = NavigationTestKit.manoeuvres(drive);
        int ring = find(at, 0, l -> {
            int k = NavigationTestKit.indexOf(l, NavigationTestKit.MC_DONEL_ADA);
            return k >= 0 && k + 1 < l.length && l[k + 1] == NavigationTestKit.MC_D1 + 2;
        }, "roundabout, third exit", said);
        int bridge = find(at, ring + 1, l -> NavigationTestKit.indexOf(l, NavigationTestKit.MC_UST_GECITTEN) >= 0,
                          "overpass", said);
        int tunnel1 = find(at, bridge + 1, l -> l[0] == NavigationTestKit.MC_TUNELE_GIRIYORSUNUZ, "first tunnel", said);
        int tunnel2 = find(at, tunnel1 + 1, l -> {
            int k = NavigationTestKit.indexOf(l, NavigationTestKit.MC_TUNELDEN_SONRA);
            return l[0] == NavigationTestKit.MC_TUNELE_GIRIYORSUNUZ && k > 0 && k + 1 < l.length
                   && NavigationTestKit.isOneOf(l[k + 1], NavigationTestKit.LEFT);
        }, "second tunnel with the left turn after it", said);
        assertEquals("arrival is the last manoeuvre" + NavigationTestKit.describe(said), at.size() - 1, tunnel2 + 1);
        // No turn to the right anywhere on this way.
        for (int[] l : at)
            for (int c : l) assertTrue(Arrays.toString(l), !NavigationTestKit.isOneOf(c, NavigationTestKit.RIGHT));
    }

    @Before
    public void freshLog() throws Exception {
        KarvonTestKit.resetLog();
    }

    @Test
    public void throughTheRoundaboutOverTheBridgeAndThroughBothTunnels() throws Exception {
        float[] line = NavigationTestKit.route(nav, TOWN_START, ORAN_TARGET);
        assertLineJoins(line, TOWN_START, ORAN_TARGET);
        float total = nav.GetNavStateTotalLengthOfRoute();
        assertTrue(total > 3500 && total < 5000);
        List<NavigationTestKit.Fix> drive = drive(NavigationTestKit.along(line, 20));
        assertOnRoute(drive, 0, drive.size() - 2);
        assertTownCommands(drive);
        assertArrivedAndReleased(drive);
        assertEquals(0, KarvonTestKit.count(KarvonTestKit.logLines(), "realculating\\.\\.NEW "));
    }

    @Test
    public void aDetourOffTheRouteReroutesOnceAndCarriesOn() throws Exception {
        float[] line = NavigationTestKit.route(nav, TOWN_START, ORAN_TARGET);
        assertLineJoins(line, TOWN_START, ORAN_TARGET);
        List<double[]> positions = NavigationTestKit.along(line, 20);
        // On Dikmen Caddesi, between the motorway and the first tunnel, the car leaves
        // the road 160 m to the west and comes back.
        int at = 0;
        for (int i = 0; i < positions.size(); i++)
            if (Math.abs(positions.get(i)[1] - NavigationTestKit.CENTRE_Y + 3000) < 10
                && Math.abs(positions.get(i)[0] - NavigationTestKit.CENTRE_X) < 5) {
                at = i;
                break;
            }
        assertTrue("the route does not run down Dikmen Caddesi", at > 0);
        double[] p = positions.get(at);
        positions.add(at + 1, new double[] {p[0] - 160, p[1] - 10});
        List<NavigationTestKit.Fix> drive = drive(positions);
        assertEquals(1, KarvonTestKit.count(KarvonTestKit.logLines(), "realculating\\.\\.NEW "));
        NavigationTestKit.Fix detour = drive.get(at + 1);
        assertEquals(3, detour.command.kind);
        assertEquals(0, detour.command.commands.length);
        // Before the detour and after it the car is guided on a route; the new one runs on
        // from where the car left the road.
        assertOnRoute(drive, 0, at);
        assertOnRoute(drive, at + 2, drive.size() - 2);
        NavigationTestKit.Fix back = drive.get(at + 2);
        assertTrue(back.toString(), back.distanceToTarget < drive.get(at).distanceToTarget);
        assertTrue(back.totalLength > 0);
        List<int[]> said = NavigationTestKit.manoeuvres(drive);
        int tunnel1 = find(said, 0, l -> l[0] == NavigationTestKit.MC_TUNELE_GIRIYORSUNUZ, "first tunnel",
                           NavigationTestKit.announcements(drive));
        find(said, tunnel1 + 1, l -> l[0] == NavigationTestKit.MC_TUNELE_GIRIYORSUNUZ, "second tunnel",
             NavigationTestKit.announcements(drive));
        assertArrivedAndReleased(drive);
    }

    @Test
    public void offTheMotorwayByTheRampThenThroughTheTunnels() throws Exception {
        float[] line = NavigationTestKit.route(nav, MOTORWAY_START, ORAN_TARGET);
        assertLineJoins(line, MOTORWAY_START, ORAN_TARGET);
        List<NavigationTestKit.Fix> drive = drive(NavigationTestKit.along(line, 20));
        assertOnRoute(drive, 0, drive.size() - 2);
        List<NavigationTestKit.Fix> said = NavigationTestKit.announcements(drive);
        List<int[]> at = NavigationTestKit.manoeuvres(drive);
        int ramp = find(at, 0, l -> l[0] == NavigationTestKit.MC_SAGA_BAGLANTI, "ramp to the right", said);
        int tunnel1 = find(at, ramp + 1, l -> l[0] == NavigationTestKit.MC_TUNELE_GIRIYORSUNUZ, "first tunnel", said);
        find(at, tunnel1 + 1, l -> l[0] == NavigationTestKit.MC_TUNELE_GIRIYORSUNUZ, "second tunnel", said);
        assertArrivedAndReleased(drive);
    }
}
