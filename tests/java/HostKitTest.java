import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import hostkit.OffscreenSurface;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import org.junit.After;
import org.junit.Test;

/** The desktop GL host: offscreen ES 2.0 context, atlas textures 1 and 2, PNG read-back. */
public class HostKitTest {
    @After
    public void release() {
        OffscreenSurface.release();
    }

    private static int rgba(int r, int g, int b, int a) {
        return (a << 24) | (r << 16) | (g << 8) | b;
    }

    private static void writePng(File file, int[][] argbRows) throws Exception {
        BufferedImage image = new BufferedImage(argbRows[0].length, argbRows.length, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < argbRows.length; y++)
            for (int x = 0; x < argbRows[y].length; x++) image.setRGB(x, y, argbRows[y][x]);
        ImageIO.write(image, "png", file);
    }

    private static int[] pixels(BufferedImage image) {
        return image.getRGB(0, 0, image.getWidth(), image.getHeight(), null, 0, image.getWidth());
    }

    @Test
    public void contextIsOpenGlEsWithADepthBuffer() {
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(64, 32));
        assertTrue(OffscreenSurface.glString(2), OffscreenSurface.glString(2).startsWith("OpenGL ES"));
        assertTrue("depth bits " + OffscreenSurface.depthBits(), OffscreenSurface.depthBits() >= 16);
    }

    @Test
    public void framebufferIsWrittenTopRowFirst() throws Exception {
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(64, 32));
        OffscreenSurface.clear(1, 0, 0, 1);
        OffscreenSurface.fillRect(0, 0, 8, 4, 0, 1, 0, 1);  // GL's bottom left
        File png = KarvonTestKit.freshDir("frame").resolve("frame.png").toFile();
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.writePng(png.getPath()));

        BufferedImage image = ImageIO.read(png);
        assertEquals(64, image.getWidth());
        assertEquals(32, image.getHeight());
        assertEquals(rgba(0, 255, 0, 255), image.getRGB(0, 31));
        assertEquals(rgba(0, 255, 0, 255), image.getRGB(7, 28));
        assertEquals(rgba(255, 0, 0, 255), image.getRGB(8, 31));
        assertEquals(rgba(255, 0, 0, 255), image.getRGB(0, 27));
        assertEquals(rgba(255, 0, 0, 255), image.getRGB(63, 0));
    }

    @Test
    public void atlasImagesBecomeTexturesOneAndTwo() throws Exception {
        Path folder = KarvonTestKit.freshDir("atlases");
        int[][] sprite = {
            {rgba(255, 0, 0, 255), rgba(0, 255, 0, 255), rgba(0, 0, 255, 255), rgba(255, 255, 255, 255)},
            {rgba(10, 20, 30, 255), rgba(40, 50, 60, 255), rgba(70, 80, 90, 255), rgba(0, 0, 0, 255)},
        };
        int[][] glyph = {{rgba(200, 100, 50, 128), rgba(255, 255, 255, 0)}};
        writePng(folder.resolve(OffscreenSurface.SPRITE_ATLAS_IMAGE).toFile(), sprite);
        writePng(folder.resolve(OffscreenSurface.GLYPH_ATLAS_IMAGE).toFile(), glyph);

        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(16, 16));
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.loadAtlases(folder.toString()));

        File spriteBack = folder.resolve("sprite-back.png").toFile();
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.writeTexturePng(1, 4, 2, spriteBack.getPath()));
        assertArrayEquals("texture 1 holds the sprite atlas, rows in image order",
                new int[] {sprite[0][0], sprite[0][1], sprite[0][2], sprite[0][3],
                           sprite[1][0], sprite[1][1], sprite[1][2], sprite[1][3]},
                pixels(ImageIO.read(spriteBack)));

        File glyphBack = folder.resolve("glyph-back.png").toFile();
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.writeTexturePng(2, 2, 1, glyphBack.getPath()));
        int[] back = pixels(ImageIO.read(glyphBack));
        assertEquals("alpha is premultiplied, as Android uploads bitmaps", rgba(100, 50, 25, 128), back[0]);
        assertEquals(rgba(0, 0, 0, 0), back[1]);
    }

    @Test
    public void failuresAreReportedNotCrashed() throws Exception {
        assertFalse(OffscreenSurface.loadTexture(1, "/nonexistent.png"));  // no context yet
        assertFalse(OffscreenSurface.writePng(null));
        assertFalse(OffscreenSurface.create(0, 10));
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(8, 8));
        Path empty = KarvonTestKit.freshDir("no-atlases");
        assertFalse(OffscreenSurface.loadAtlases(empty.toString()));
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.lastError().contains(OffscreenSurface.SPRITE_ATLAS_IMAGE));
        assertFalse(OffscreenSurface.loadTexture(1, null));
        assertFalse(OffscreenSurface.writeTexturePng(3, 8, 8, empty.resolve("x.png").toString()));
        // A size no texture can have is refused before any read-back buffer is made.
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.create(8, 8));
        Path atlases = KarvonTestKit.freshDir("one-atlas");
        writePng(atlases.resolve("one.png").toFile(), new int[][] {{rgba(1, 2, 3, 255)}});
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.loadTexture(1, atlases.resolve("one.png").toString()));
        assertFalse(OffscreenSurface.writeTexturePng(1, Integer.MAX_VALUE, Integer.MAX_VALUE, atlases.resolve("x.png").toString()));
        assertTrue(OffscreenSurface.lastError(), OffscreenSurface.lastError().contains("GL_MAX_TEXTURE_SIZE"));
        assertFalse(OffscreenSurface.writePng(empty.resolve("no-such-dir/x.png").toString()));
    }
}
