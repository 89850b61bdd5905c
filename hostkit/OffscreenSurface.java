package hostkit;

import java.io.File;

/**
 * What the Android host gives the engine, on a desktop without a display: an OpenGL ES
 * 2.0 context on an offscreen EGL pbuffer with a depth buffer, current on the calling
 * thread, the two atlas textures the engine draws from (name 1 the sprite atlas, name 2
 * the glyph atlas), and read-back of the picture into PNG files. Every GL call of the
 * engine must come from the thread that called {@link #create}.
 */
public final class OffscreenSurface {
    static {
        System.loadLibrary("karvonhostkit");
    }

    /** The atlas images of a data folder, beside their descriptions "k.tc" and "o11.fc". */
    public static final String SPRITE_ATLAS_IMAGE = "k.png";
    public static final String GLYPH_ATLAS_IMAGE = "o11.png";
    public static final int SPRITE_ATLAS_TEXTURE = 1;
    public static final int GLYPH_ATLAS_TEXTURE = 2;

    private OffscreenSurface() {}

    /** Creates the context and surface and makes them current; false with {@link #lastError}. */
    public static native boolean create(int width, int height);

    /** Releases the context and surface; a later {@link #create} starts anew. */
    public static native void release();

    /** Creates texture {@code name} from a PNG file: RGBA, premultiplied alpha, linear filtering. */
    public static native boolean loadTexture(int name, String pngPath);

    /** Writes the framebuffer, top row first, to a PNG file. */
    public static native boolean writePng(String pngPath);

    /** Writes texture {@code name} (of the given size) to a PNG file in its image's row order. */
    public static native boolean writeTexturePng(int name, int width, int height, String pngPath);

    public static native void clear(float r, float g, float b, float a);

    /** Fills a rectangle given in GL window coordinates (origin at the bottom left). */
    public static native void fillRect(int x, int y, int width, int height, float r, float g, float b, float a);

    /** Depth buffer bits of the current surface (0 without a context). */
    public static native int depthBits();

    /** 0 vendor, 1 renderer, 2 version, 3 shading language version; null without a context. */
    public static native String glString(int which);

    public static native String lastError();

    /** Creates textures 1 and 2 from the sprite and glyph atlas images of a data folder. */
    public static boolean loadAtlases(String dataFolder) {
        return loadTexture(SPRITE_ATLAS_TEXTURE, new File(dataFolder, SPRITE_ATLAS_IMAGE).getPath())
                && loadTexture(GLYPH_ATLAS_TEXTURE, new File(dataFolder, GLYPH_ATLAS_IMAGE).getPath());
    }
}
