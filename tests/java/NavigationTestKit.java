import com.pelistrom.duvaruveriduzivava.Karvon;
import com.pelistrom.duvaruveriduzivava.Navigation;
import com.pelistrom.duvaruveriduzivava.NavigationAlert;
import com.pelistrom.duvaruveriduzivava.NavigationCommandV2;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Helpers of the guidance tests: places of the sample province in Web Mercator metres
 * and degrees, positions along a route line, and a simulated drive that records what
 * the engine answers at every position fix.
 */
final class NavigationTestKit {
    private NavigationTestKit() {}

    static final double R = 6378137.0;
    /** The sample's local origin (Kizilay square), metres. */
    static final double CENTRE_X = 3648504;
    static final double CENTRE_Y = 4851397;

    static double lon(double x) { return Math.toDegrees(x / R); }

    static double lat(double y) { return Math.toDegrees(2 * Math.atan(Math.exp(y / R)) - Math.PI / 2); }

    /** A sample place by its local metres. */
    static double[] local(double lx, double ly) { return new double[] {CENTRE_X + lx, CENTRE_Y + ly}; }

    /** Starts the fastest route between two places given in metres; returns its line. */
    static float[] route(Navigation nav, double[] from, double[] to) {
        return nav.StartAndGetResult((float) lon(from[0]), (float) lat(from[1]), (float) lon(to[0]), (float) lat(to[1]),
                                     true, false, false);
    }

    static final int MC_DONEL_ADA = 23, MC_D1 = 24, MC_UST_GECITTEN = 41, MC_SAGA_BAGLANTI = 42;
    static final int MC_TUNELE_GIRIYORSUNUZ = 44, MC_TUNELDEN_SONRA = 46, MC_SONRA = 37, MC_BOYUNCA = 49;
    static final int MC_HEDEFINIZE_ULASACAKSINIZ = 21, MC_HEDEFINIZE_ULASTINIZ = 22, MC_DUZ_GIDIN = 48;
    static final int[] LEFT = {10, 11, 12, 13, 14, 16, 17, 18};
    static final int[] RIGHT = {1, 2, 3, 4, 5, 7, 8, 9};

    static boolean isOneOf(int code, int[] set) {
        for (int c : set) if (c == code) return true;
        return false;
    }

    /** Lower end in metres of a distance phrase's band; 0 for "no distance". */
    static int phraseMetres(int code) {
        switch (code) {
            case 109: return 9000;
            case 108: return 8000;
            case 107: return 7000;
            case 106: return 6000;
            case 105: return 5000;
            case 139: return 4500;
            case 104: return 4000;
            case 137: return 3500;
            case 103: return 3000;
            case 135: return 2500;
            case 102: return 2000;
            case 133: return 1900;
            case 132: return 1800;
            case 131: return 1700;
            case 130: return 1600;
            case 129: return 1500;
            case 128: return 1400;
            case 127: return 1300;
            case 126: return 1200;
            case 125: return 1100;
            case 101: return 1000;
            case 123: return 900;
            case 122: return 800;
            case 121: return 700;
            case 120: return 600;
            case 119: return 500;
            case 118: return 450;
            case 117: return 400;
            case 116: return 350;
            case 115: return 300;
            case 114: return 250;
            case 113: return 200;
            case 112: return 150;
            case 111: return 100;
            case 110: return 50;
            default: return 0;
        }
    }

    /** Positions every `step` metres along a line of x, y pairs, its last point included. */
    static List<double[]> along(float[] line, double step) {
        List<double[]> out = new ArrayList<>();
        double carry = 0;
        for (int i = 0; i + 3 < line.length; i += 2) {
            double ax = line[i], ay = line[i + 1], bx = line[i + 2], by = line[i + 3];
            double len = Math.hypot(bx - ax, by - ay);
            if (len == 0) continue;
            double t = carry;
            for (; t < len; t += step) out.add(new double[] {ax + (bx - ax) * t / len, ay + (by - ay) * t / len});
            carry = t - len;
        }
        out.add(new double[] {line[line.length - 2], line[line.length - 1]});
        return out;
    }

    /** What one query answered and the navigation state it left. */
    static final class Fix {
        double x, y;
        NavigationCommandV2 command;
        float distanceToTarget;
        float[] projected;
        float[] segmentLine;
        float[] closestPiece;
        NavigationAlert current;
        float totalLength;

        boolean says(int... codes) { return Arrays.equals(command.commands, codes); }

        @Override
        public String toString() {
            return String.format("(%.0f, %.0f) {%d, %d, %d, %s} left %.0f", x - CENTRE_X, y - CENTRE_Y, command.kind,
                                 command.distanceCode, command.prefixCommand, Arrays.toString(command.commands),
                                 distanceToTarget);
        }
    }

    static Fix query(Karvon karvon, Navigation nav, double[] p, float speed) {
        Fix f = new Fix();
        f.x = p[0];
        f.y = p[1];
        f.command = karvon.QueryManifestDataNEW((float) lon(p[0]), (float) lat(p[1]), speed);
        f.distanceToTarget = nav.GetNavStateDistanceToTarget();
        f.projected = nav.GetNavStateProjectedPoint();
        f.segmentLine = nav.GetNavStateLine();
        f.closestPiece = nav.GetNavStateLineSegment();
        f.current = nav.GetNavStateCurrentAlert();
        f.totalLength = nav.GetNavStateTotalLengthOfRoute();
        return f;
    }

    /** Distance from a point to a polyline of x, y pairs. */
    static double distanceToLine(float[] line, double px, double py) {
        double best = Double.MAX_VALUE;
        for (int i = 0; i + 3 < line.length; i += 2) {
            double ax = line[i], ay = line[i + 1], bx = line[i + 2], by = line[i + 3];
            double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
            double t = l2 == 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / l2));
            best = Math.min(best, Math.hypot(ax + t * dx - px, ay + t * dy - py));
        }
        if (line.length == 2) best = Math.hypot(line[0] - px, line[1] - py);
        return best;
    }

    /** The announcements of a drive: every answer of kind 0, 1 or 2, in order. */
    static List<Fix> announcements(List<Fix> drive) {
        List<Fix> out = new ArrayList<>();
        for (Fix f : drive) if (f.command.kind != 3) out.add(f);
        return out;
    }

    /** The command lists said at the manoeuvres (kind 0), in order. */
    static List<int[]> manoeuvres(List<Fix> drive) {
        List<int[]> out = new ArrayList<>();
        for (Fix f : drive) if (f.command.kind == 0) out.add(f.command.commands);
        return out;
    }

    static String describe(List<Fix> fixes) {
        StringBuilder b = new StringBuilder();
        for (Fix f : fixes) b.append("\n  ").append(f);
        return b.toString();
    }

    static int indexOf(int[] list, int code) {
        for (int i = 0; i < list.length; i++) if (list[i] == code) return i;
        return -1;
    }
}
