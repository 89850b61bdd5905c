import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import com.pelistrom.duvaruveriduzivava.Address;
import com.pelistrom.duvaruveriduzivava.AddressSearchResult;
import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Navigation;
import com.pelistrom.duvaruveriduzivava.NavigationAlert;
import com.pelistrom.duvaruveriduzivava.NavigationCommandV2;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicIntegerArray;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * A host calls the engine from several threads at once (a UI thread searching and
 * routing, a GPS thread asking for guidance). Four threads mix route requests, guidance
 * queries with the navigation getters, address searches and reverse geocodes for a few
 * seconds: nothing crashes, and every call gets the answer it gets when it runs alone.
 */
public class ConcurrentCallsTest {
    private static final Karvon karvon = new Karvon();
    private static final int THREADS = 4;
    private static final long RUN_MILLIS = 4000;

    /** Route pairs of the sample province, metres: start x, y, target x, y. */
    private static final double[][] PAIRS = {
        {3648534, 4851697, 3648804, 4846497},  // A, Atatürk Bulvarı to Oran
        {3723637, 4844894, 3729000, 4842000},  // C, Yahşihan to Ovacık Yolu
        {3648604, 4851402, 3648909, 4851697},  // round the first ban
        {3648534, 4851697, 3648804, 4851402},  // round the second ban
        {3650116, 4850797, 3650092, 4851097},  // round the U-turn ban
    };
    /** Across the provincial border: refused. */
    private static final double[] REFUSED = {3648534, 4851697, 3723637, 4844894};

    /** Short texts: unforced they are not searched at all; forced they find names. */
    private static final String[] SHORT = {"ka", "at", "a", "gü", "Ş"};
    private static final String[] LONG = {"atatürk", "cumhuriyet cad", "eczane"};

    /** Places of the sample, degrees, to name. */
    private static final float[][] PLACES = new float[6][];

    private static final float[][] routes = new float[PAIRS.length][];
    private static final Map<String, List<String>> forcedAnswers = new HashMap<>();
    private static final Map<String, List<String>> longAnswers = new HashMap<>();
    private static final String[] placeNames = new String[PLACES.length];

    private static float lon(double x) { return (float) NavigationTestKit.lon(x); }

    private static float lat(double y) { return (float) NavigationTestKit.lat(y); }

    private static float[] route(Navigation nav, double[] p) {
        return nav.StartAndGetResult(lon(p[0]), lat(p[1]), lon(p[2]), lat(p[3]), true, false, false);
    }

    private static String names(Address a) {
        return a == null ? "null" : a.city + " / " + a.town + " / " + a.village + " / " + a.road;
    }

    /** What each call answers when it runs alone. */
    @BeforeClass
    public static void answersAlone() throws Exception {
        KarvonTestKit.startOnSample(karvon);
        Navigation nav = new Navigation();
        Address address = new Address();
        for (int i = 0; i < PAIRS.length; i++) {
            routes[i] = route(nav, PAIRS[i]);
            assertTrue("pair " + i + " has a route", routes[i].length >= 4);
        }
        nav.Stop();
        for (String s : SHORT) {
            assertEquals(s, 0, AddressTestKit.search(address, s).items.size());
            List<String> keys = AddressTestKit.keys(AddressTestKit.forced(address, s));
            assertFalse("forced " + s + " finds names", keys.isEmpty());
            forcedAnswers.put(s, keys);
        }
        for (String s : LONG) {
            List<String> keys = AddressTestKit.keys(AddressTestKit.search(address, s));
            assertFalse(s + " finds names", keys.isEmpty());
            longAnswers.put(s, keys);
        }
        for (int i = 0; i < PLACES.length; i++) {
            double[] p = PAIRS[i % PAIRS.length];
            PLACES[i] = i < PAIRS.length ? new float[] {lon(p[0]), lat(p[1])} : new float[] {lon(p[2]), lat(p[3])};
            placeNames[i] = names(address.ReverseGeocode(PLACES[i][0], PLACES[i][1]));
        }
    }

    private static final int ROUTE = 0, GUIDANCE = 1, SEARCH = 2, GEOCODE = 3;

    /** One caller: a random mix of the four kinds of call until the time is up. */
    private static final class Caller implements Runnable {
        final Random random;
        final long deadline;
        final ConcurrentLinkedQueue<String> faults;
        final AtomicIntegerArray calls;
        final Navigation nav = new Navigation();
        final Address address = new Address();

        Caller(int seed, long deadline, ConcurrentLinkedQueue<String> faults, AtomicIntegerArray calls) {
            this.random = new Random(seed);
            this.deadline = deadline;
            this.faults = faults;
            this.calls = calls;
        }

        @Override
        public void run() {
            try {
                while (System.currentTimeMillis() < deadline) {
                    int kind = random.nextInt(4);
                    calls.incrementAndGet(kind);
                    switch (kind) {
                        case ROUTE: route(); break;
                        case GUIDANCE: guidance(); break;
                        case SEARCH: search(); break;
                        default: geocode(); break;
                    }
                }
            } catch (Throwable t) {
                faults.add(Thread.currentThread().getName() + ": " + t);
            }
        }

        void route() {
            if (random.nextInt(8) == 0) {
                float[] line = ConcurrentCallsTest.route(nav, REFUSED);
                if (line == null || line.length % 2 != 0) faults.add("refused route: " + Arrays.toString(line));
                return;
            }
            int i = random.nextInt(PAIRS.length);
            float[] line = ConcurrentCallsTest.route(nav, PAIRS[i]);
            if (!Arrays.equals(routes[i], line))
                faults.add("pair " + i + ": a route of " + (line == null ? "null" : line.length / 2 + " points")
                           + " instead of " + routes[i].length / 2);
            if (random.nextInt(4) == 0) nav.Stop();
        }

        /** A fix on route A (now and then one far off it, which re-routes), then every getter. */
        void guidance() {
            float[] line = routes[0];
            int k = random.nextInt(line.length / 2);
            double off = random.nextInt(10) == 0 ? 800 : random.nextDouble() * 20;
            double x = line[2 * k] + off, y = line[2 * k + 1];
            NavigationCommandV2 c = karvon.QueryManifestDataNEW(lon(x), lat(y), 20f + random.nextInt(80));
            if (c == null || c.commands == null || c.kind < 0 || c.kind > 3)
                faults.add("guidance answer " + (c == null ? "null" : c.kind));
            float[] segment = nav.GetNavStateLineSegment();
            float[] projected = nav.GetNavStateProjectedPoint();
            float[] segmentLine = nav.GetNavStateLine();
            NavigationAlert current = nav.GetNavStateCurrentAlert();
            NavigationAlert next = nav.GetNavStateNextAlert();
            nav.GetNavStateLineAngle();
            nav.GetNavStateDistanceToTarget();
            nav.GetNavStateTotalLengthOfRoute();
            nav.GetNavStateSpeedLimit();
            if (segment == null || segment.length != 4 || projected == null || projected.length != 2
                || segmentLine == null || segmentLine.length % 2 != 0 || current == null || current.commands == null
                || next == null || next.commands == null)
                faults.add("navigation state malformed");
        }

        void search() {
            int pick = random.nextInt(SHORT.length * 2 + LONG.length);
            if (pick < SHORT.length) {
                String s = SHORT[pick];
                AddressSearchResult r = AddressTestKit.search(address, s);
                if (!r.items.isEmpty()) faults.add("unforced \"" + s + "\" answered " + r.items.size() + " results");
            } else if (pick < 2 * SHORT.length) {
                String s = SHORT[pick - SHORT.length];
                List<String> keys = AddressTestKit.keys(AddressTestKit.forced(address, s));
                if (!keys.equals(forcedAnswers.get(s)))
                    faults.add("forced \"" + s + "\" answered " + keys.size() + " results instead of "
                               + forcedAnswers.get(s).size());
            } else {
                String s = LONG[pick - 2 * SHORT.length];
                List<String> keys = AddressTestKit.keys(AddressTestKit.search(address, s));
                if (!keys.equals(longAnswers.get(s)))
                    faults.add("\"" + s + "\" answered " + keys.size() + " results instead of " + longAnswers.get(s).size());
            }
        }

        void geocode() {
            int i = random.nextInt(PLACES.length);
            String got = names(address.ReverseGeocode(PLACES[i][0], PLACES[i][1]));
            if (!got.equals(placeNames[i])) faults.add("place " + i + ": " + got + " instead of " + placeNames[i]);
        }
    }

    @Test
    public void fourThreadsGetTheAnswersOfCallsAlone() throws Exception {
        ConcurrentLinkedQueue<String> faults = new ConcurrentLinkedQueue<>();
        AtomicIntegerArray calls = new AtomicIntegerArray(4);
        long deadline = System.currentTimeMillis() + RUN_MILLIS;
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < THREADS; i++) {
            Thread t = new Thread(new Caller(i + 1, deadline, faults, calls), "caller-" + i);
            t.setDaemon(true);  // a caller stuck in the engine must not keep the VM alive
            threads.add(t);
            t.start();
        }
        for (Thread t : threads) {
            t.join(RUN_MILLIS + 120_000);
            assertFalse(t.getName() + " is still in the engine long after the run ended", t.isAlive());
        }
        System.out.printf("calls: %d routes, %d guidance queries, %d searches, %d reverse geocodes%n", calls.get(ROUTE),
                          calls.get(GUIDANCE), calls.get(SEARCH), calls.get(GEOCODE));
        List<String> seen = new ArrayList<>(faults);
        assertTrue(seen.size() + " faults, the first ones:\n  " + String.join("\n  ", seen.subList(0, Math.min(10, seen.size()))),
                   seen.isEmpty());
        for (int kind = 0; kind < 4; kind++) assertTrue("calls of kind " + kind + " ran", calls.get(kind) > 0);
    }
}
