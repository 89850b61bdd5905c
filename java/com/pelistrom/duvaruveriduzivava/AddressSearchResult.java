package com.pelistrom.duvaruveriduzivava;

import java.util.ArrayList;
import java.util.List;

/** The results of one address search, in the engine's order. */
public class AddressSearchResult {
    /** One hit. Layer 1 is a road, 8 a point of interest; distance is -1 unless sorted by it. */
    public static class Item {
        public final String name;
        public final int layer;
        public final int distance;
        public final int orderId;
        public final int districtId;
        public final int provinceId;
        public final int position;
        public final float lon;
        public final float lat;

        Item(String name, int layer, int distance, int orderId, int districtId, int provinceId,
             int position, float lon, float lat) {
            this.name = name;
            this.layer = layer;
            this.distance = distance;
            this.orderId = orderId;
            this.districtId = districtId;
            this.provinceId = provinceId;
            this.position = position;
            this.lon = lon;
            this.lat = lat;
        }
    }

    public final List<Item> items = new ArrayList<>();

    public AddressSearchResult() {}

    public void addToResult(String name, int layer, int distance, int orderId, int districtId,
                            int provinceId, int position, float lon, float lat) {
        items.add(new Item(name, layer, distance, orderId, districtId, provinceId, position, lon, lat));
    }
}
