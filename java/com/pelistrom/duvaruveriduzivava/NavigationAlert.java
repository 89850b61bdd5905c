package com.pelistrom.duvaruveriduzivava;

/** An alert of the navigation state: its command codes and the distance to it in metres. */
public class NavigationAlert {
    public int[] commands;
    public float distance;

    public NavigationAlert(int[] commands, float distance) {
        this.commands = commands;
        this.distance = distance;
    }
}
