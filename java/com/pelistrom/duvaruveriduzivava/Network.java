package com.pelistrom.duvaruveriduzivava;

import java.util.ArrayList;
import java.util.List;

/** One road: name, end nodes, direction flow, administrative unit and vertices in degrees. */
public class Network {
    public String name;
    public int fromNode;
    public int toNode;
    /** Direction code in bits 0-2, restricted flag in bit 3. */
    public int directionFlow;
    public int unitId;
    public final List<float[]> points = new ArrayList<>();

    public Network(String name, int fromNode, int toNode, int directionFlow, int unitId) {
        this.name = name;
        this.fromNode = fromNode;
        this.toNode = toNode;
        this.directionFlow = directionFlow;
        this.unitId = unitId;
    }

    public void addPoint(float lon, float lat) {
        points.add(new float[] {lon, lat});
    }
}
