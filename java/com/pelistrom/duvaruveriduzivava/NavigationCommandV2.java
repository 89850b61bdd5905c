package com.pelistrom.duvaruveriduzivava;

/** The answer of one guidance query: kind, distance phrase, prefix command and commands. */
public class NavigationCommandV2 {
    public int kind;
    public int distanceCode;
    public int prefixCommand;
    public int[] commands;

    public NavigationCommandV2(int kind, int distanceCode, int prefixCommand, int[] commands) {
        this.kind = kind;
        this.distanceCode = distanceCode;
        this.prefixCommand = prefixCommand;
        this.commands = commands;
    }
}
