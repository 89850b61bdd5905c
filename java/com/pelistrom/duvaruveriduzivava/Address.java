package com.pelistrom.duvaruveriduzivava;

/** Address search and reverse geocoding; a reverse geocode fills the four names. */
public class Address {
    static {
        System.loadLibrary("karvonjni");
    }

    public String city;
    public String town;
    public String village;
    public String road;

    public Address() {}

    public native AddressSearchResult AutoCompleteRequest(String text, boolean wantPois, boolean wantRoads,
                                                          boolean sortByDistance, float lon, float lat,
                                                          boolean useAdminFilter, int adminId, boolean forced);

    public native Address ReverseGeocode(float lon, float lat);

    @Override
    public String toString() {
        return city + " / " + town + " / " + village + " / " + road;
    }
}
